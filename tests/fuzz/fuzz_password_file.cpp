// A password file of arbitrary content, written afresh for each input into a private folder,
// readable by its owner only. The password is the first line, taken whole or refused.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "net/mqtt_config.h"

namespace {
void Check(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;  // 0700, removed as the fuzzer exits
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = dir.filePath(QStringLiteral("password"));
    {
        QFile file(path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(content) == content.size());
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);

    QString password = QStringLiteral("left over");
    const tMqttProblem error = ReadPasswordFile(path, password);
    if (!error.isEmpty()) {
        Check(password.isEmpty());
        Check(error.key == QLatin1String("LC_MQTT_PASSWORD_NOT_TEXT") ||
              error.key == QLatin1String("LC_MQTT_PASSWORD_UNREADABLE"));
        return 0;
    }
    Check(content.size() <= 4096);
    // The broker gets exactly the bytes of the first line, less its line end (and a leading
    // byte order mark, which no one types).
    const qsizetype end = content.indexOf('\n');
    QByteArray line = end < 0 ? content : content.left(end);
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    Check(password.toUtf8() == line);
    Check(!password.contains(QChar(0)) && !password.contains(u'\n'));
    return 0;
}
