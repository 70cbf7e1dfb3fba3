#pragma once

#include "musicbrainz/discIdentity.h"
#include "musicbrainz/lookupRequest.h"
#include "musicbrainz/release.h"

#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace musicbrainz {

// What one lookup needs, copied from the settings when the job starts.
struct LookupSettings {
    QString server = QString::fromLatin1(kDefaultServer);         // "MusicBrainz server"
    QString proxyUrl;                                             // "http://host[:port]"; empty for none
    QString email;                                                // the User-Agent's contact; empty: none
    QString version;                                              // empty: the application's version
    std::chrono::milliseconds timeout = std::chrono::seconds(30); // for each request
    bool trace = false; // the exchanges go to standard output (--trace)
    std::chrono::milliseconds longestRetryWait = std::chrono::seconds(10);
    // The TLS settings of the requests; the system's when none (tests trust
    // their own certificate authority here).
    std::optional<QSslConfiguration> sslConfiguration;
};

struct LookupResult {
    enum class Outcome {
        Found,     // releases holds one or more
        Unknown,   // the server does not know the disc (404, or no release matched)
        Failed,    // error says why
        Cancelled, // cancelled() said so
    };
    Outcome outcome = Outcome::Failed;
    std::vector<Release> releases;
    std::string error; // "MusicBrainz Error: ..." when Failed
};

// The most bytes of one answer: a larger one is an error naming the server.
inline constexpr std::int64_t kMaxAnswerBytes = 4 << 20;

// Looks discs up on a MusicBrainz server. Every client made without an
// interval shares the program's request gate, so that all requests of the
// program (each refresh, each retry) keep to the server's rule of one a
// second, counted from the end of the request before. A lookup runs on the
// calling thread (the lookup thread) in a local event loop through the
// program's HTTP client and returns when it is done.
class MusicBrainzClient final {
public:
    MusicBrainzClient() : gate_(RequestGate::program()) {}
    // interval: the least time between two requests, on a gate of this
    // client's own (tests shorten it).
    explicit MusicBrainzClient(std::chrono::milliseconds interval)
        : gate_(std::make_shared<RequestGate>(interval))
    {
    }
    MusicBrainzClient(const MusicBrainzClient &) = delete;
    MusicBrainzClient &operator=(const MusicBrainzClient &) = delete;

    // GETs the disc id lookup. A 503 is answered by waiting (Retry-After, else
    // 1 s, at most longestRetryWait) and asking once more. An answer larger
    // than kMaxAnswerBytes fails, naming the server. cancelled, when
    // given, is asked every 20 ms from the loop, any wait included; true ends
    // the lookup at once with Outcome::Cancelled.
    LookupResult lookup(const LookupSettings &settings, const DiscIdentity &disc,
                        const std::function<bool()> &cancelled = {});

private:
    std::shared_ptr<RequestGate> gate_;
};

} // namespace musicbrainz
