// Incoming topics against the base: the first byte gives the base's length, the rest is the base
// followed by the topic. The same bytes, as steps of time, drive the rate limit of the marks.
#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "net/mqtt_messages.h"

namespace {
void Check(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    const QByteArray base = rest.left(data[0] % 64);
    const QByteArray topic = rest.mid(base.size());

    const tCommandTopic match = MatchCommandTopic(topic, base);
    const QByteArray prefix = base + '/';
    Check((match == tCommandTopic::Marks) == (topic == prefix + "marks/set"));
    Check((match == tCommandTopic::Control) == (topic == prefix + "control/set"));
    Check((match == tCommandTopic::NotOurs) == !topic.startsWith(prefix));
    const QByteArray suffix = CommandSuffix(match, topic, base);
    if (match == tCommandTopic::NotOurs) {
        Check(suffix.isNull());
    } else {
        Check(prefix + suffix == topic);
        // Whatever comes on another topic below the base is refused, with a reason.
        const tRemoteCommand command = ParseRemoteCommand(suffix, "stop", true);
        Check((match == tCommandTopic::Other) == (command.kind == tRemoteCommand::None));
        Check((match == tCommandTopic::Other) == !command.error.isEmpty());
    }

    // However time steps, no more pass than the burst and the rate allow.
    const double perSecond = 20, burst = 20;
    tRateLimit limit(perSecond, burst);
    auto now = tRateLimit::tClock::time_point() + std::chrono::hours(1);
    const auto first = now;
    int taken = 0;
    for (size_t i = 0; i < size; ++i) {
        now += std::chrono::milliseconds(data[i] < 128 ? data[i] % 8 : (data[i] - 128) * 10);
        taken += limit.Take(now);
    }
    const double seconds = std::chrono::duration<double>(now - first).count();
    Check(taken <= burst + perSecond * seconds + 1e-6);
    Check(taken >= static_cast<int>(std::min<size_t>(size, 20)));  // the burst passes at once
    return 0;
}
