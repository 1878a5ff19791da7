/*
 * Fetches map tiles over http(s) with libcurl on one worker thread, reading and writing a file
 * cache for requests not marked online. Request queues a Job under the mutex. The worker's loop
 * takes it in, answers bad URLs and cached tiles at once, and starts transfers within the total
 * and per-host limits. It checks each body as it arrives and when it ends, then publishes results
 * for TakeResults or WaitFor. Each job carries a rising seq, which Cancel and WaitFor use to
 * withdraw it, and the generation current when queued, which limits how far a host failure
 * reaches.
 */
#include "mapview/TileFetcher.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/Version.h"

namespace kuvo {
namespace {

// A tile body must start with one of these two signatures.
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view kJpegSignature("\xFF\xD8\xFF", 3);
// Longest wait of the worker when nothing happens; a wake-up cuts it short.
constexpr int kIdlePollMs = 1000;

// curl_global_init runs once per process however many fetchers are built, and before the first
// multi handle is made.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Whether bytes can still become a PNG or JPEG signature as more arrive.
bool CouldBeTileImage(std::string_view bytes) {
    // Compares only as many bytes as both have: with two bytes received, the first two of each
    // signature decide; from eight bytes on this equals the full check of LooksLikeTileImage.
    auto prefixOf = [&](std::string_view sig) {
        const std::size_t n = std::min(bytes.size(), sig.size());
        return bytes.substr(0, n) == sig.substr(0, n);
    };
    return prefixOf(kPngSignature) || prefixOf(kJpegSignature);
}

long Milliseconds(std::chrono::milliseconds ms) {
    // Clamps to 1 ms .. 24 h, so a zero or negative option never becomes libcurl's "no timeout"
    // value and a huge one still fits a long.
    return static_cast<long>(std::clamp<std::chrono::milliseconds::rep>(ms.count(), 1, 24L * 3600 * 1000));
}

// Failures that say the host cannot be reached now: the rest of its tiles
// in this drawing would only wait for the same timeout.
bool HostFailure(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return true;
        default:
            return false;
    }
}

// "scheme://host:port" of an http(s) URL, "" when it is none.
std::string HostOf(const std::string& url) {
    if (url.empty()) return {};
    CURLU* u = curl_url();
    if (!u) return {};
    std::string host;
    char *scheme = nullptr, *name = nullptr, *port = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &name, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        const std::string s = scheme;
        // Any other scheme leaves the result empty, which Intake answers with kBadUrl.
        if (s == "http" || s == "https") host = s + "://" + name + ":" + port;
    }
    curl_free(scheme);
    curl_free(name);
    curl_free(port);
    curl_url_cleanup(u);
    return host;
}

// The cache file when it is a plausible tile of at most max bytes. An
// entry that is a symbolic link is no tile: nobody links cache entries on
// purpose, and following one would read (or, by the delete of a bad entry,
// touch) a file outside the cache.
bool ReadCacheFile(const std::string& path, std::size_t max, std::string& bytes, bool& exists) {
    exists = false;
    // O_NOFOLLOW makes open fail on a link, which then counts as no file; O_NONBLOCK keeps a FIFO
    // in the entry's place from blocking the worker.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    exists = true;
    struct stat st {};
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= max;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A read cut short by a signal is retried; end of file or an error leaves got short
            // and ok false.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ok = got == bytes.size();
    }
    ::close(fd);
    // If fstat failed, st stays zeroed, which is no regular file either, so exists is cleared then
    // too.
    if (!S_ISREG(st.st_mode)) exists = false;  // never delete a folder or a device
    return ok;
}

bool WriteCacheFile(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    const std::string folder = FolderOf(path);
    // Folder creation errors are not reported here; the caller gets the result of Commit.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // A link in the entry's place is replaced, what it names left alone.
    AtomicFile file(path, {.followLinks = false, .cleanLeftovers = false});
    file.Write(bytes);
    return file.Commit();
}

// One request as the worker tracks it: seq orders requests for cancelling, generation is the
// NewGeneration count when it was queued, and host is the HostOf key for limits and failures.
struct Job {
    oTileRequest request;
    std::uint64_t seq = 0;
    std::uint64_t generation = 0;
    std::string host;
};

// A result without a body, for answers given without a transfer.
oTileResult Unanswered(const std::string& key, TileOutcome outcome) {
    oTileResult r;
    r.key = key;
    r.outcome = outcome;
    return r;
}

// A finished result still tagged with its seq, so Publish can drop it if its request was cancelled
// meanwhile.
struct Done {
    std::uint64_t seq = 0;
    oTileResult result;
};

}  // namespace

struct CTileFetcher::Impl {
    // One running download; its address goes to libcurl as both write data and private pointer, so
    // it must not move, which the unique_ptr in running ensures.
    struct Transfer {
        // Lets the static OnBody reach the options and the peak counter.
        Impl* owner = nullptr;
        Job job;
        CURL* easy = nullptr;
        std::string body;
        bool aborted = false;
        TileOutcome abortReason = TileOutcome::kFailed;
        // The HTTP status as OnBody read it on the first chunk.
        long status = 0;
    };

    oFetchOptions options;
    std::function<void()> wake;
    std::string userAgent;
    CURLM* multi = nullptr;
    std::thread worker;
    // Largest body seen and number of transfers started; Stats reads both without the mutex.
    std::atomic<std::size_t> peakBody{0};
    std::atomic<std::size_t> transfers{0};

    // Shared with the callers' threads.
    mutable std::mutex mutex;
    std::condition_variable resultsChanged;
    bool stop = false;
    std::uint64_t generation = 0;
    std::uint64_t nextSeq = 1;
    // Example: Cancel while nextSeq is 12 sets this to 12, so jobs 1 to 11 count as cancelled
    // wherever they are.
    std::uint64_t cancelBelow = 0;              // requests with a lower seq are cancelled
    std::unordered_set<std::uint64_t> dropped;  // single requests a wait gave up on
    std::vector<Job> incoming;
    // Keys being answered, each with the seq of its current request; Request ignores a key found
    // here.
    std::unordered_map<std::string, std::uint64_t> outstanding;  // key -> seq that answers it
    std::vector<oTileResult> results;

    // The worker's own.
    std::deque<Job> waiting;
    std::vector<std::unique_ptr<Transfer>> running;
    std::unordered_map<std::string, int> perHost;
    // A host failed in generation g stops queued jobs of generation g or less; jobs queued after a
    // NewGeneration get another try.
    std::unordered_map<std::string, std::uint64_t> failedHosts;  // host -> generation it failed in
    std::vector<Done> ready;

    bool CancelledLocked(std::uint64_t seq) const { return seq < cancelBelow || dropped.count(seq) != 0; }

    // Each pass takes in new jobs, drops cancelled ones, starts transfers, lets libcurl work, and
    // evaluates finished ones. It then starts again into the freed places, publishes, and sleeps
    // in the poll until a socket, a wakeup or kIdlePollMs. stop is checked only at the top, under
    // the lock.
    void Run() {
        for (;;) {
            std::vector<Job> fresh;
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                fresh.swap(incoming);
            }
            for (Job& job : fresh) Intake(std::move(job));
            DropCancelled();
            StartTransfers();
            int active = 0;
            curl_multi_perform(multi, &active);
            CollectFinished();
            // Finished transfers free places for waiting ones; a transfer
            // just added makes the poll below return at once.
            StartTransfers();
            Publish();
            curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
        }
        // At stop the remaining transfers are cleaned up without any result being published.
        for (auto& t : running) {
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
        running.clear();
    }

    // Results collect in ready, which only the worker uses, and reach callers only through
    // Publish.
    void Finish(const Job& job, TileOutcome outcome, std::string bytes = {}) {
        Done d;
        d.seq = job.seq;
        d.result.key = job.request.key;
        d.result.outcome = outcome;
        d.result.bytes = std::move(bytes);
        ready.push_back(std::move(d));
    }

    bool Acceptable(std::string_view bytes) const {
        // The option's validate, when set, runs after the signature check on the whole body.
        return LooksLikeTileImage(bytes) && (!options.validate || options.validate(bytes));
    }

    // Requests that need no transfer end here: bad URLs and cached tiles.
    void Intake(Job job) {
        job.host = HostOf(job.request.url);
        if (job.host.empty()) return Finish(job, TileOutcome::kBadUrl);
        const std::string& path = job.request.cachePath;
        // Requests marked online skip the cache here, and Evaluate writes none for them either.
        if (!job.request.online && !path.empty()) {
            std::string bytes;
            bool exists = false;
            if (ReadCacheFile(path, options.maxBodyBytes, bytes, exists) && Acceptable(bytes)) {
                Finish(job, TileOutcome::kOk, std::move(bytes));
                // fromCache is set on the result Finish has just pushed.
                ready.back().result.fromCache = true;
                return;
            }
            // A file that is no tile would be shown as a crossed box for ever.
            if (exists) ::unlink(path.c_str());
        }
        waiting.push_back(std::move(job));
    }

    void Release(Transfer& t) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        // Counts reaching zero are erased here.
        if (--perHost[t.job.host] <= 0) perHost.erase(t.job.host);
    }

    // Cancelled requests leave quietly: Cancel() already answered them.
    void DropCancelled() {
        std::lock_guard lock(mutex);
        // Removing each seq from dropped as it goes keeps that set from growing with withdrawn
        // jobs.
        std::erase_if(waiting, [&](const Job& j) {
            if (!CancelledLocked(j.seq)) return false;
            dropped.erase(j.seq);
            return true;
        });
        std::erase_if(running, [&](const std::unique_ptr<Transfer>& t) {
            if (!CancelledLocked(t->job.seq)) return false;
            dropped.erase(t->job.seq);
            // Release runs before erase_if destroys the Transfer, so the easy handle leaves the
            // multi first.
            Release(*t);
            return true;
        });
    }

    void StartTransfers() {
        for (auto it = waiting.begin(); it != waiting.end();) {
            const auto failed = failedHosts.find(it->host);
            // Example: a host failed in generation 3; a waiting job of generation 3 ends as
            // kHostFailed, one of generation 4 is started.
            if (failed != failedHosts.end() && failed->second >= it->generation) {
                Finish(*it, TileOutcome::kHostFailed);
                it = waiting.erase(it);
                continue;
            }
            // A job held back by a limit stays in place and the scan goes on, so a job for another
            // host behind it can still start.
            if (static_cast<int>(running.size()) >= options.maxTransfers || perHost[it->host] >= options.maxPerHost) {
                ++it;
                continue;
            }
            Job job = std::move(*it);
            it = waiting.erase(it);
            Start(std::move(job));
        }
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // Status and announced size are checked once, on the first chunk, while the body is still
        // empty.
        if (t->body.empty()) {
            // Error pages are not read at all.
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
            if (t->status != 200) return Abort(*t, TileOutcome::kHttpError);
            // An announced size is allocated once instead of by doubling.
            curl_off_t length = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // A length above maxBodyBytes reserves nothing; the size checks refuse that body
            // anyway.
            if (length > 0 && static_cast<std::uint64_t>(length) <= t->owner->options.maxBodyBytes)
                t->body.reserve(static_cast<std::size_t>(length));
        }
        // Written as a subtraction, which cannot wrap since the body never exceeds max: with max
        // 1000, a body of 900 and a chunk of 200 gives 200 > 100 and aborts.
        if (n > t->owner->options.maxBodyBytes - t->body.size()) return Abort(*t, TileOutcome::kTooLarge);
        t->body.append(data, n);
        // Checked after each chunk, so a body that is no image stops after its first bytes.
        if (!CouldBeTileImage(t->body)) return Abort(*t, TileOutcome::kNotAnImage);
        std::size_t peak = t->owner->peakBody.load();
        // compare_exchange_weak reloads peak on failure, so the loop ends once peak is at least
        // this body's size.
        while (t->body.size() > peak && !t->owner->peakBody.compare_exchange_weak(peak, t->body.size())) {}
        return n;
    }

    // Freeing the body's memory at once keeps an aborted transfer from holding up to maxBodyBytes
    // until it is collected.
    static std::size_t Abort(Transfer& t, TileOutcome reason) {
        t.aborted = true;
        t.abortReason = reason;
        t.body.clear();
        t.body.shrink_to_fit();
        return 0;  // anything but n makes libcurl stop the transfer
    }

    void Start(Job job) {
        auto t = std::make_unique<Transfer>();
        t->owner = this;
        t->job = std::move(job);
        t->easy = curl_easy_init();
        // Without an easy handle the job ends as kFailed at once and nothing is counted.
        if (!t->easy) return Finish(t->job, TileOutcome::kFailed);
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->job.request.url.c_str());
        // The first request and any redirect are both limited to http and https, with at most 3
        // redirects.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM in a program with threads
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeout));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(options.totalTimeout));
        // Less than 1 byte per second for LOW_SPEED_TIME seconds ends the transfer as timed out;
        // the stall option is rounded up to whole seconds, so 2500 ms gives 3.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (Milliseconds(options.stallTimeout) + 999) / 1000));
        // Refuses an announced size at once; bodies of unknown size are
        // bounded by OnBody.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        // CollectFinished gets the Transfer back from the easy handle through this pointer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            return Finish(t->job, TileOutcome::kFailed);
        }
        // Counted only once the handle is in the multi, matching the decrement in Release.
        ++perHost[t->job.host];
        ++transfers;
        running.push_back(std::move(t));
    }

    void CollectFinished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            // Messages other than CURLMSG_DONE are skipped, and so is a handle no longer in
            // running.
            if (msg->msg != CURLMSG_DONE) continue;
            const CURLcode rc = msg->data.result;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
            if (it == running.end()) continue;
            // Evaluated before the erase, which destroys the Transfer.
            Evaluate(**it, rc);
            running.erase(it);
        }
    }

    void Evaluate(Transfer& t, CURLcode rc) {
        long status = 0;
        // The status is read before Release frees the easy handle.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        Release(t);
        TileOutcome outcome = TileOutcome::kFailed;
        if (t.aborted) {
            // An abort from OnBody takes precedence over the code libcurl reports for it.
            outcome = t.abortReason;
        } else if (rc == CURLE_OK) {
            outcome = status != 200         ? TileOutcome::kHttpError
                      : !Acceptable(t.body) ? TileOutcome::kNotAnImage
                                            : TileOutcome::kOk;
        } else if (rc == CURLE_FILESIZE_EXCEEDED) {
            outcome = TileOutcome::kTooLarge;
        } else if (rc == CURLE_PARTIAL_FILE) {
            outcome = TileOutcome::kIncomplete;
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            // A timeout is reported as kTimedOut, yet HostFailure still counts it below, so the
            // host's other queued tiles of this generation stop too.
            outcome = TileOutcome::kTimedOut;
        } else if (HostFailure(rc)) {
            outcome = TileOutcome::kUnreachable;
        } else if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT) {
            outcome = TileOutcome::kBadUrl;
        }
        // Aborted transfers do not mark their host: the host answered, only the body was refused.
        if (!t.aborted && HostFailure(rc)) {
            std::uint64_t& g = failedHosts[t.job.host];
            g = std::max(g, t.job.generation);
        }
        if (outcome != TileOutcome::kOk) t.body.clear();
        // Only good tiles of requests not marked online and with a cache path are written.
        const bool cache = outcome == TileOutcome::kOk && !t.job.request.online && !t.job.request.cachePath.empty();
        // A cache that cannot be written still shows the tile.
        const bool written = cache && WriteCacheFile(t.job.request.cachePath, t.body);
        Finish(t.job, outcome, std::move(t.body));
        ready.back().result.httpStatus = status;
        ready.back().result.cacheWritten = written;
    }

    void Publish() {
        if (ready.empty()) return;
        bool any = false;
        {
            std::lock_guard lock(mutex);
            for (Done& d : ready) {
                // Answers to cancelled requests are discarded and their seq forgotten.
                if (CancelledLocked(d.seq)) {
                    dropped.erase(d.seq);
                    continue;
                }
                const auto it = outstanding.find(d.result.key);
                // The entry goes only when this seq is its current one, so an older answer never
                // clears a newer request for the same key.
                if (it != outstanding.end() && it->second == d.seq) outstanding.erase(it);
                results.push_back(std::move(d.result));
                any = true;
            }
        }
        ready.clear();
        if (!any) return;
        // Waiting WaitFor calls and the wake callback hear only of passes that published at least
        // one result.
        resultsChanged.notify_all();
        if (wake) wake();
    }
};

const char* TileOutcomeName(TileOutcome outcome) {
    switch (outcome) {
        case TileOutcome::kOk:
            return "ok";
        case TileOutcome::kHttpError:
            return "http error";
        case TileOutcome::kNotAnImage:
            return "not an image";
        case TileOutcome::kTooLarge:
            return "too large";
        case TileOutcome::kIncomplete:
            return "incomplete";
        case TileOutcome::kTimedOut:
            return "timed out";
        case TileOutcome::kUnreachable:
            return "unreachable";
        case TileOutcome::kHostFailed:
            return "host failed";
        case TileOutcome::kBadUrl:
            return "bad url";
        case TileOutcome::kCancelled:
            return "cancelled";
        case TileOutcome::kFailed:
            return "failed";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

bool LooksLikeTileImage(std::string_view bytes) {
    return bytes.starts_with(kPngSignature) || bytes.starts_with(kJpegSignature);
}

CTileFetcher::CTileFetcher(oFetchOptions options, std::function<void()> wake) : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    Impl& d = *impl_;
    d.options = std::move(options);
    // Limits below 1 are raised to 1; otherwise StartTransfers could never start anything.
    d.options.maxTransfers = std::max(1, d.options.maxTransfers);
    d.options.maxPerHost = std::max(1, d.options.maxPerHost);
    d.wake = std::move(wake);
    d.userAgent = d.options.userAgent.empty() ? "Kuvo/" + VersionText() : d.options.userAgent;
    d.multi = curl_multi_init();
    if (d.multi) {
        // Idle connections kept for the next tiles of the same hosts.
        curl_multi_setopt(d.multi, CURLMOPT_MAXCONNECTS, static_cast<long>(2 * d.options.maxTransfers));
        // The worker runs only when the multi handle exists; without it Request answers each
        // request kFailed at once.
        d.worker = std::thread([&d] { d.Run(); });
    }
}

CTileFetcher::~CTileFetcher() {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        // stop is set under the lock before the wakeup, so the worker sees it as soon as its poll
        // returns.
        d.stop = true;
    }
    if (d.worker.joinable()) {
        curl_multi_wakeup(d.multi);
        d.worker.join();
    }
    // The multi handle is freed only after the join, when no thread uses it any more.
    if (d.multi) curl_multi_cleanup(d.multi);
}

// Raising the generation lets jobs queued afterwards try hosts that failed for earlier requests.
std::uint64_t CTileFetcher::NewGeneration() {
    std::lock_guard lock(impl_->mutex);
    return ++impl_->generation;
}

void CTileFetcher::Request(oTileRequest request) {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        // A key already outstanding is neither queued again nor answered twice.
        if (d.outstanding.count(request.key)) return;
        if (!d.multi) {
            d.results.push_back(Unanswered(request.key, TileOutcome::kFailed));
            return;
        }
        Job job;
        job.seq = d.nextSeq++;
        job.generation = d.generation;
        d.outstanding[request.key] = job.seq;
        job.request = std::move(request);
        d.incoming.push_back(std::move(job));
    }
    // Cuts the worker's poll short so the job is taken in without waiting up to kIdlePollMs.
    curl_multi_wakeup(d.multi);
}

void CTileFetcher::Cancel() {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        // Every outstanding key is answered kCancelled at once, so callers need not wait for the
        // worker.
        for (const auto& [key, seq] : d.outstanding) d.results.push_back(Unanswered(key, TileOutcome::kCancelled));
        d.outstanding.clear();
        d.cancelBelow = d.nextSeq;
        // dropped may be emptied because cancelBelow now covers every seq it held.
        d.dropped.clear();
    }
    d.resultsChanged.notify_all();
    if (d.multi) curl_multi_wakeup(d.multi);
}

std::vector<oTileResult> CTileFetcher::TakeResults() {
    std::lock_guard lock(impl_->mutex);
    // Hands over all results and leaves the list empty.
    return std::exchange(impl_->results, {});
}

std::vector<oTileResult> CTileFetcher::WaitFor(const std::vector<std::string>& keys, std::chrono::milliseconds limit) {
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    // Returns when none of the keys is outstanding or when limit runs out, whichever comes first.
    d.resultsChanged.wait_for(lock, limit, [&] {
        return std::none_of(keys.begin(), keys.end(),
                            [&](const std::string& k) { return d.outstanding.count(k) != 0; });
    });
    std::vector<oTileResult> out;
    bool dropped = false;
    for (const std::string& key : keys) {
        const auto it =
            std::find_if(d.results.begin(), d.results.end(), [&](const oTileResult& r) { return r.key == key; });
        if (it != d.results.end()) {
            out.push_back(std::move(*it));
            d.results.erase(it);
            continue;
        }
        if (const auto o = d.outstanding.find(key); o != d.outstanding.end()) {
            // Still outstanding after the wait: its seq is dropped so the worker stops the job,
            // and the caller gets kCancelled.
            d.dropped.insert(o->second);
            d.outstanding.erase(o);
            dropped = true;
        }
        // A key neither answered nor outstanding, such as one already taken by TakeResults, also
        // gives kCancelled.
        out.push_back(Unanswered(key, TileOutcome::kCancelled));
    }
    lock.unlock();
    // The wakeup comes after unlocking, so the worker can take the mutex at once to drop the job.
    if (dropped) curl_multi_wakeup(d.multi);
    return out;
}

CTileFetcher::oStats CTileFetcher::Stats() const { return {impl_->transfers.load(), impl_->peakBody.load()}; }

oTileRequest TileRequest(const oTileServer& server, const std::string& cacheFolder, int z, std::int64_t x,
                         std::int64_t y, bool online) {
    oTileRequest r;
    // The key is the cache name without a folder, so a tile of a server has one key whatever cache
    // folder is used.
    r.key = MakeCacheName("", server, z, x, y);
    r.url = MakeTileUrl(server.urlTemplate, z, x, y);
    if (!cacheFolder.empty()) r.cachePath = MakeCacheName(cacheFolder, server, z, x, y);
    r.online = online;
    return r;
}

std::vector<oTileRequest> TileRequests(const oTileServer& server, const std::string& cacheFolder, const oTileGrid& grid,
                                       bool online) {
    std::vector<oTileRequest> out;
    // No server index or a grid not kOk gives no requests; only tiles of kind kFetch become
    // requests.
    if (server.serverIndex < 0 || grid.status != TileGridStatus::kOk) return out;
    for (const oGridTile& t : grid.tiles)
        if (t.kind == TileKind::kFetch) out.push_back(TileRequest(server, cacheFolder, t.z, t.x, t.y, online));
    return out;
}

}  // namespace kuvo
