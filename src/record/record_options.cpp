#include "record/record_options.h"

#include <cmath>

#include "app/command_line.h"

namespace {
bool IsLabel(const QString& text) {
    if (text.isEmpty() || text.size() > 64) return false;
    for (const QChar c : text)
        if (!(c.isDigit() || (c.unicode() < 0x80 && c.isLetter()))) return false;
    return true;
}

bool IsFileName(const QString& text) {
    if (text.isEmpty() || text.size() > 200 || text == u'.' || text == QStringLiteral(".."))
        return false;
    for (const QChar c : text)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

const QStringList kValueOptions = {
    QStringLiteral("--port"),   QStringLiteral("--duration"), QStringLiteral("--lines"),
    QStringLiteral("--out"),    QStringLiteral("--name"),     QStringLiteral("--format"),
    QStringLiteral("--config"), QStringLiteral("--subject"),  QStringLiteral("--task"),
    QStringLiteral("--trigger"), QStringLiteral("--pre"),    QStringLiteral("--web"),
};

tRecordParse Fail(const QString& error) { return {tRecordParse::Error, error}; }

// An argument as an error line shows it: one line, with control characters as "?".
QString Shown(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'?';
    return text;
}

// Takes one option with its value; an error text, or "".
QString Take(const QString& name, const QString& value, tRecordOptions& o) {
    if (name == QLatin1String("--port")) {
        if (value.isEmpty()) return QStringLiteral("--port needs a path");
        if (o.ports.contains(value)) return QStringLiteral("--port %1 is named twice").arg(Shown(value));
        o.ports << value;
    } else if (name == QLatin1String("--duration")) {
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 2e6)
            return QStringLiteral("--duration needs a number of seconds above 0 and at most 2000000");
        o.duration = seconds;
    } else if (name == QLatin1String("--lines")) {
        bool ok = false;
        const long long n = value.toLongLong(&ok);
        if (!ok || n <= 0) return QStringLiteral("--lines needs a whole number above 0");
        o.lines = n;
    } else if (name == QLatin1String("--out")) {
        if (value.isEmpty()) return QStringLiteral("--out needs a folder");
        o.out = value;
    } else if (name == QLatin1String("--name")) {
        if (!IsFileName(value))
            return QStringLiteral("--name needs a file name without \"/\" or control characters");
        o.name = value;
    } else if (name == QLatin1String("--format")) {
        if (value == QLatin1String("window")) o.format = tRecordOptions::Window;
        else if (value == QLatin1String("data")) o.format = tRecordOptions::Data;
        else if (value == QLatin1String("bids")) o.format = tRecordOptions::Bids;
        else return QStringLiteral("--format is window, data or bids, not \"%1\"").arg(Shown(value));
    } else if (name == QLatin1String("--config")) {
        if (value.isEmpty()) return QStringLiteral("--config needs a file");
        o.config = value;
    } else if (name == QLatin1String("--subject") || name == QLatin1String("--task")) {
        if (!IsLabel(value)) return name + QStringLiteral(" needs letters and digits only");
        (name == QLatin1String("--subject") ? o.subject : o.task) = value;
    } else if (name == QLatin1String("--trigger")) {
        QString error;
        const std::optional<tTriggerCondition> condition = ParseTriggerExpression(value, &error);
        if (!condition) return QStringLiteral("--trigger %1: %2").arg(Shown(value), error);
        o.triggered = true;
        o.trigger.condition = *condition;
    } else if (name == QLatin1String("--pre")) {
        // QString::toDouble reads a decimal point whatever the locale, as the expression does.
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > kTriggerPreMaxSeconds)
            return QStringLiteral("--pre needs a number of seconds from 0 to %1")
                .arg(kTriggerPreMaxSeconds);
        o.trigger.preSeconds = seconds;
        o.preSet = true;
    } else if (name == QLatin1String("--web")) {
        QString error;
        // The error names the option and the value already.
        if (!ParseWebEndpoint(value, o.webEndpoint, &error)) return Shown(error);
        o.web = true;
    }
    return QString();
}

// What the options say of the trigger once all are read; an error text, or "".
QString CheckTrigger(tRecordOptions& o) {
    if (!o.triggered) {
        if (o.preSet) return QStringLiteral("--pre needs --trigger");
        if (o.trigger.rearm) return QStringLiteral("--repeat needs --trigger");
        return QString();
    }
    // Without a length each record would run until the recording ends, and never arm again.
    if (o.trigger.rearm && o.duration <= 0)
        return QStringLiteral("--repeat needs --duration, the length of each record");
    if (o.duration > kTriggerDurationMaxSeconds)
        return QStringLiteral("with --trigger, --duration is at most %1 s (a day)")
            .arg(kTriggerDurationMaxSeconds);
    o.trigger.durationSeconds = o.duration;
    const tTriggerLevelRange range = TriggerLevelRange(o.trigger.condition);
    const double level = o.trigger.condition.level;
    if (level < range.min || level > range.max)
        return QStringLiteral("--trigger: the ball reports %1 from %2 to %3 %4, not %5")
            .arg(TriggerSourceName(o.trigger.condition), QString::number(range.min, 'f', 2),
                 QString::number(range.max, 'f', 2), TriggerUnit(o.trigger.condition),
                 QString::number(level, 'g', 10));
    // Anything else the measurement would refuse to arm, in its own words.
    const QString problem = TriggerSettingsProblem(o.trigger);
    return problem.isEmpty() ? QString() : QStringLiteral("--trigger: ") + problem;
}
}  // namespace

tRecordParse ParseRecordOptions(const QStringList& arguments, tRecordOptions& o) {
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        const bool hasValue = SplitLongOption(name, value);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            if (hasValue) return Fail(QStringLiteral("--help takes no value"));
            return {tRecordParse::Help, QString()};
        }
        if (name == QLatin1String("--version")) {
            if (hasValue) return Fail(QStringLiteral("--version takes no value"));
            return {tRecordParse::Version, QString()};
        }
        if (name == QLatin1String("--all") || name == QLatin1String("--quiet") ||
            name == QLatin1String("--repeat")) {
            if (hasValue) return Fail(Shown(name) + QStringLiteral(" takes no value"));
            bool& flag = name == QLatin1String("--all")     ? o.all
                         : name == QLatin1String("--quiet") ? o.quiet
                                                            : o.trigger.rearm;
            flag = true;
            continue;
        }
        if (!kValueOptions.contains(name)) {
            return Fail(name.startsWith(u'-') ? QStringLiteral("unknown option %1").arg(Shown(name))
                                              : QStringLiteral("unexpected argument %1").arg(Shown(name)));
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) return Fail(name + QStringLiteral(" needs a value"));
            value = arguments[++i];
        }
        const QString error = Take(name, value, o);
        if (!error.isEmpty()) return Fail(error);
    }
    if (o.all && !o.ports.isEmpty()) return Fail(QStringLiteral("--all and --port exclude each other"));
    const QString trigger = CheckTrigger(o);
    if (!trigger.isEmpty()) return Fail(trigger);
    return {};
}

QString RecordVersion() {
    return QStringLiteral("mirelvane-record " MIRELVANE_FILE_VERSION "\n");
}

QString RecordUsage() {
    return QStringLiteral(R"(Usage: mirelvane-record [OPTION]...
Records the motion-sensor ball, or several at once, without a window: each ball's journal
while it runs, each ball's export at the end. Or each ball's records on a trigger.

Balls:
  --port PATH        record the ball on PATH (repeat for several balls)
  --all              record every ball that answers
                     (with neither: the first ball found, as Connect does; the ports
                     probed are those of the setting Ports, or the system's list)
End:
  --duration SECONDS stop after this long (at most 2000000 s, about 23 days; the
                     journal and its export have no size limit)
  --lines N          stop once every ball has sent N lines
                     (without them: until "stop", Ctrl+C, SIGTERM or SIGHUP)
Trigger:
  --trigger EXPR     arm every ball instead of starting it: its record begins when the
                     condition holds, as az>15, "|a|>12.5", ax<-3 or "||a|-g|>2" (a channel
                     ax ay az wx wy wz fx fy fz, or |a|, |w|, ||a|-g|; > or <; a number
                     with a decimal point); t counts from that line, negative before it
  --pre SECONDS      samples kept from before the trigger (default 0.5, at most 60)
  --repeat           arm again after each record (needs --duration)
                     With --trigger, --duration is each record's length from its trigger;
                     without --repeat the recording ends once every ball's record has
                     ended, with it only as above. Each record has its own export
                     (NAME_rec1, NAME_rec2, ... with --repeat)
Class view:
  --web [ADDR:]PORT  serve the live samples of every ball to web browsers on this network
                     (ADDR: one of this machine's addresses; default every one). The
                     viewers' and the teacher's addresses are printed once the balls are
                     connected; the teacher's page places marks, while Start and Stop stay
                     with the recorder's own commands
Files:
  --out DIR          folder of the files (default: the current folder; made if missing)
  --name TEXT        base of the file names (default: the start time)
  --format FORMAT    window: tab-separated as the window exports (default)
                     data: UTF-8, decimal point, header line (Python, R, MATLAB)
                     bids: a Motion-BIDS dataset in DIR
  --subject LABEL    BIDS subject (default 01)
  --task LABEL       BIDS task (default recording)
  --config FILE      settings: Ports, AccRange, GyroRange, Relative, LostTimeout,
                     AutoReconnect, CheckCount, CheckTimeout, Timeout; the live
                     samples to an MQTT broker: MqttBroker, MqttTopic, MqttUser,
                     MqttPasswordFile, MqttCaFile, MqttQos, MqttQueueSeconds,
                     MqttRemoteControl (see the settings template). RecordKeep does
                     not apply: the recorder deletes no journal
Output:
  --quiet            print events and errors only (also when not on a terminal)
  --help             show this text
  --version          show the version

Commands on standard input, one a line: "mark LABEL", "pause", "resume", "stop".
End of input does not stop the recording. With MqttBroker set, marks also come from
<topic>/marks/set, and with MqttRemoteControl=1 "stop" on <topic>/control/set ends the
recording as "stop" does. Retained messages on these topics are ignored.

Exit status: 0 done; 2 bad usage, or --web cannot listen; 3 no ball found; 4 a ball was
lost and did not come back (its data are kept); 5 a file could not be written.
)");
}
