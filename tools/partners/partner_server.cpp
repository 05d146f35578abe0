/*
 * Answers HTTP or HTTPS requests for content files, a web app and a form relay, on the one thread
 * that drives libmicrohttpd. bind() starts the daemon, run() loops over it, and stop() ends that
 * loop from another thread through a flag and an eventfd. on_request checks a request's headers
 * and gathers its body, then answer() tries the configured test behaviours ahead of the relay and
 * the files; answers leave through send(). Delays and trickled bodies do not block: the connection
 * is suspended, listed in resumes with its due time, and resumed by the loop. Only the stop,
 * running and finished flags are shared between threads.
 */
#include "partner_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>

#include "content_folder.h"
#include "http_text.h"
#include "log_text.h"
#include "notice_log.h"
#include "page_policy.h"
#include "peer_connections.h"
#include "platform/net/form_encoding.h"
#include "relay_rate_limit.h"
#include "request_deadlines.h"
#include "web_files.h"

namespace partners {
namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened gives an empty text with ok false, which tells it apart from a file
// that is really empty.
std::string read_whole(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ok = !in.bad() && in.is_open();
  return text;
}

// One request, from its headers to its answer.
struct RequestState {
  // Grows piece by piece in on_request, never past kMaxBodyBytes, and is decoded only when relay()
  // runs.
  std::string body;
  bool held_back = false;  // --delay already waited for
};

}  // namespace

// The library gets this object's address as the argument of its callbacks, so it must stay in
// place while the daemon lives; the unique_ptr in PartnerServer sees to that even though Impl
// itself is large and built once.
struct PartnerServer::Impl {
  PartnerOptions options;
  // Both PEM texts stay here because bind() hands the library pointers into them, not copies.
  std::string cert_pem;
  std::string key_pem;
  // Set by bind() and cleared at the end of loop(), so a non-null value in the destructor means
  // the loop never shut the daemon down.
  MHD_Daemon* daemon = nullptr;
  // An eventfd that stop() writes to, so that poll() returns without sitting out its wait.
  int wake_fd = -1;
  NoticeLog notices;
  RelayRateLimit rate_limit;
  PeerConnections peers;
  RequestDeadlines deadlines;
  // Seeded from the options, so the same seed and the same sequence of posts give the same
  // simulated relay failures.
  std::mt19937_64 random;
  // Connections suspended until a moment: held-back answers and trickling bodies.
  struct Resume {
    Clock::time_point at;
    MHD_Connection* connection;
  };
  // Each suspension must add one entry here. A suspended connection gets no further events, so
  // without its entry it would hang until the end and still be suspended when the daemon is
  // stopped.
  std::vector<Resume> resumes;
  // The default value means that no cap refusal has been logged yet; log_cap_refusal compares
  // against it.
  Clock::time_point cap_logged{};
  int refused_since_logged = 0;

  // Atomic because stop() sets it on another thread while the loop and the callbacks read it
  // without a lock.
  std::atomic<bool> stop_requested = false;
  // Guards running and finished, the two flags by which stop() learns whether there is a run() to
  // wait for.
  std::mutex state_mutex;
  std::condition_variable finished_changed;
  bool running = false;
  bool finished = false;

  // The other members are initialised from options, not from o, which has been moved from by then.
  // That works because options is declared first, so keep it ahead of them.
  explicit Impl(PartnerOptions o)
      : options(std::move(o)),
        notices(options.state_dir / "notices.jsonl", options.notices_cap_bytes),
        rate_limit(options.relay_posts_per_minute, options.limit_loopback),
        peers(options.connections_per_address, options.limit_loopback),
        deadlines(std::chrono::duration<double>(options.request_deadline_seconds)),
        random(options.seed) {}

  // --- answers ---

  MHD_Result send(MHD_Connection* connection, const char* method, const char* url, int status, MHD_Response* response) {
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (!options.quiet) log_line(std::string(method) + " " + logged_path(url) + " -> " + std::to_string(status));
    // Queueing takes the library's own reference to the response, so ours is dropped right after,
    // whether or not queueing worked. Callers must not touch the response once they have passed it
    // here.
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued;
  }

  MHD_Response* text_response(const std::string& body, const std::string& type) {
    MHD_Response* response;
    // An empty body has no byte to hold back, so it is sent the plain way even when trickling.
    if (options.trickle && !body.empty()) {
      response = trickling(std::make_shared<const std::string>(body));
    } else {
      // Copied because callers pass temporaries, such as the result of error_page, which are gone
      // before the library sends them.
      response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    }
    MHD_add_response_header(response, "Content-Type", type.c_str());
    return response;
  }

  // An answer refusing the request; the connection closes after it, as the body, if any, is left
  // unread.
  MHD_Result refuse(MHD_Connection* connection, const char* method, const char* url, int status) {
    MHD_Response* response = text_response(error_page(status), kText);
    MHD_add_response_header(response, "Connection", "close");
    return send(connection, method, url, status, response);
  }

  // The state of one slow answer. It belongs to the response, whose free callback deletes it; the
  // shared body keeps the bytes alive for as long as the answer is being sent.
  struct Trickle {
    Impl* impl;
    MHD_Connection* connection;
    std::shared_ptr<const std::string> body;
    Clock::time_point next;
  };

  // Hands the library one byte a second. When a byte is not yet due it suspends the connection and
  // returns 0, and after the resume the library asks again for the same position. A three-byte
  // body thus goes out at about 1, 2 and 3 seconds.
  static ssize_t trickle_byte(void* cls, std::uint64_t position, char* buffer, std::size_t) {
    auto* trickle = static_cast<Trickle*>(cls);
    // Must come before the suspension below: the loop's last passes resume everything, and a
    // connection suspended again at that point would have nobody left to wake it.
    if (trickle->impl->stop_requested) return MHD_CONTENT_READER_END_WITH_ERROR;
    if (position >= trickle->body->size()) return MHD_CONTENT_READER_END_OF_STREAM;
    const Clock::time_point now = Clock::now();
    if (now < trickle->next) {  // asleep until the next byte is due
      MHD_suspend_connection(trickle->connection);
      trickle->impl->resumes.push_back({trickle->next, trickle->connection});
      return 0;
    }
    buffer[0] = (*trickle->body)[position];
    // Counted from now rather than from the previous due time, so a late wake-up is not followed
    // by a burst of bytes catching up.
    trickle->next = now + std::chrono::seconds(1);
    return 1;
  }

  // on_request sets it at each call. It lets text_response build a trickling answer without taking
  // a connection, which works only because requests are handled one at a time on one thread.
  MHD_Connection* current = nullptr;  // the connection whose request is being answered

  MHD_Response* trickling(std::shared_ptr<const std::string> body) {
    // Read before the body is moved into the Trickle on the next line. Giving the size up front
    // lets the library announce a Content-Length.
    const std::size_t size = body->size();
    auto* trickle = new Trickle{this, current, std::move(body), Clock::now() + std::chrono::seconds(1)};
    return MHD_create_response_from_callback(size, 1, &trickle_byte, trickle,
                                             [](void* cls) { delete static_cast<Trickle*>(cls); });
  }

  // Runs once the request is complete, and a second time for a delayed one, since the library
  // calls the access handler again after a resume. The tests go in order: delay, drop, fixed
  // status, redirect, big body, then relay and files. A status set for the relay path therefore
  // answers without recording the notice.
  MHD_Result answer(MHD_Connection* connection, const char* method, const char* url, RequestState& request) {
    const std::string path = url;
    // held_back keeps the second call from starting another wait, and the stop check keeps a
    // request that comes in during shutdown from being suspended.
    if (options.delay_seconds > 0 && !request.held_back && !stop_requested) {
      request.held_back = true;
      MHD_suspend_connection(connection);
      resumes.push_back({Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(options.delay_seconds)),
                         connection});
      return MHD_YES;
    }
    // Dropped without a word: asked to, or stopped while holding the answer back.
    if (stop_requested || options.close.contains(path)) return MHD_NO;
    const std::string_view verb(method);
    if (auto it = options.status.find(path); it != options.status.end())
      return send(connection, method, url, it->second, text_response(error_page(it->second), kText));
    if (auto it = options.redirects.find(path); it != options.redirects.end()) {
      MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
      MHD_add_response_header(response, "Location", it->second.location.c_str());
      return send(connection, method, url, it->second.status, response);
    }
    if (options.big.contains(path)) {
      // Built at the first use and kept for the life of the process. Hence the answers below can
      // point into it without a copy, and the shared_ptr made for trickling has a deleter that
      // does nothing.
      static const std::string big(kBigBodyBytes, 'Q');
      MHD_Response* response =
          options.trickle
              ? trickling(std::shared_ptr<const std::string>(&big, [](const std::string*) {}))
              : MHD_create_response_from_buffer(big.size(), const_cast<char*>(big.data()), MHD_RESPMEM_PERSISTENT);
      MHD_add_response_header(response, "Content-Type", kText);
      return send(connection, method, url, 200, response);
    }
    if (verb == "POST" && path == kRelayPath) return relay(connection, method, url, request);
    if (verb == "GET" || verb == "HEAD") {  // the library leaves a HEAD answer's body out
      if (MHD_Response* response = file_response(connection, path)) return send(connection, method, url, 200, response);
    }
    // The relay path exists but takes only POST, so another method there gets 405 unless a file of
    // that path was found; everywhere else it is 404, whatever the method.
    const int status = path == kRelayPath ? 405 : 404;
    return send(connection, method, url, status, text_response(error_page(status), kText));
  }

  // The file at `path`: the documents first, then the web app, so that the app and its documents
  // share one origin. Null when there is none.
  MHD_Response* file_response(MHD_Connection* connection, const std::string& path) {
    // Only when this finds nothing is the web app tried, so a document hides an app file of the
    // same path.
    auto file = resolve_content_path(options.content_dir, path);
    bool web_app = false;
    std::filesystem::path sent;
    std::string_view encoding;
    if (!file && !options.web_dir.empty()) {
      // Just the web app has a start page: "/" means its index.html, while a document folder gives
      // no such default.
      const std::string web_path = path == "/" ? "/index.html" : path;
      file = resolve_content_path(options.web_dir, web_path);
      web_app = file.has_value();
      // A copy compressed at build time, in the first coding the browser takes.
      const char* accept = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Accept-Encoding");
      // The order of kCopyCodings is the order of preference. A coding without a copy on disk is
      // passed over, and if none fits, sent stays empty and the plain file goes out.
      for (const Coding& coding : kCopyCodings) {
        if (!web_app || !accepts_coding(accept != nullptr ? accept : "", coding.name)) continue;
        if (auto copy = encoded_copy(options.web_dir, web_path, *file, coding.suffix)) {
          sent = *copy;
          encoding = coding.name;
          break;
        }
      }
    }
    if (!file) return nullptr;
    // Taken from the plain file's name even if a compressed copy is sent, as the type describes
    // the content after decoding.
    const std::string type = content_type_for(*file);
    std::string policy;
    // The policy is worked out from the page's own text, so it has to read the uncompressed file,
    // not the copy that may be sent.
    if (web_app && file->extension() == ".html") {
      bool ok = false;
      const std::string page = read_whole(*file, ok);
      if (ok) policy = page_security_policy(page);
    }
    MHD_Response* response = nullptr;
    if (options.trickle) {
      bool ok = false;
      std::string body = read_whole(sent.empty() ? *file : sent, ok);
      if (!ok) return text_response(error_page(500), kText);
      response = body.empty() ? text_response(body, type) : trickling(std::make_shared<const std::string>(body));
    } else {
      const int fd = open((sent.empty() ? *file : sent).c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st {};
      if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        return text_response(error_page(500), kText);
      }
      response = MHD_create_response_from_fd(static_cast<std::size_t>(st.st_size), fd);  // it closes the fd
    }
    MHD_add_response_header(response, "Content-Type", type.c_str());
    // The app's files change with each build, and its service worker keeps them offline: the
    // browser asks again every time rather than guessing how long they stay good.
    if (web_app) {
      MHD_add_response_header(response, "Cache-Control", "no-cache");
      // The same address can give different bytes depending on the request's Accept-Encoding, so a
      // cache must keep the variants apart.
      MHD_add_response_header(response, "Vary", "Accept-Encoding");
    }
    if (!sent.empty()) MHD_add_response_header(response, "Content-Encoding", std::string(encoding).c_str());
    if (!policy.empty()) MHD_add_response_header(response, "Content-Security-Policy", policy.c_str());
    return response;
  }

  // Answers "0" only after the notice has been appended, unless relay_body replaces that text; the
  // failures answer "1" with 500 or 503. A client that reads "0" can thus count on the record.
  MHD_Result relay(MHD_Connection* connection, const char* method, const char* url, RequestState& request) {
    // Drawn before the append, so a simulated failure leaves no record. With a ratio of 0.25 about
    // one post in four fails; with 0 the generator is not touched at all.
    if (options.relay_fail_ratio > 0 && std::bernoulli_distribution(options.relay_fail_ratio)(random))
      return send(connection, method, url, 500, text_response("1", kText));
    // Our own decoder, which keeps the order of the fields and their bytes.
    const std::vector<platform::FormField> fields = platform::net::form_decode(request.body);
    switch (notices.append(fields, std::chrono::system_clock::now())) {
      case NoticeLog::Appended::Yes: break;
      case NoticeLog::Appended::Full:
        log_cap_refusal();
        return send(connection, method, url, 503, text_response("1", kText));
      case NoticeLog::Appended::Failed:
        log_line("cannot append to " + notices.path().string());
        return send(connection, method, url, 500, text_response("1", kText));
    }
    return send(connection, method, url, 200, text_response(options.relay_body.value_or("0"), kText));
  }

  // A line at the first refusal and then at most one a minute, so a flood of posts cannot fill
  // the disk through the log either.
  void log_cap_refusal() {
    // Counts the silent refusals too, so that the next line can report them. Refusals at 0, 10 and
    // 70 seconds log "1 post(s)" at 0, nothing at 10, and "2 post(s)" at 70.
    ++refused_since_logged;
    const Clock::time_point now = Clock::now();
    if (cap_logged != Clock::time_point{} && now - cap_logged < std::chrono::minutes(1)) return;
    log_line(notices.path().filename().string() + " has reached its cap of " + std::to_string(notices.cap()) +
             " bytes (--notices-cap): " + std::to_string(refused_since_logged) +
             " post(s) refused with 503; move the file away to take notices again");
    cap_logged = now;
    refused_since_logged = 0;
  }

  // --- requests as they arrive ---

  static std::uint32_t ipv4_of(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) return 0;
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
  }

  static std::uint32_t peer_address(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info != nullptr ? ipv4_of(info->client_addr) : 0;
  }

  // Before a connection is taken: one more from its address, or it is closed at once.
  static MHD_Result accept_policy(void* cls, const sockaddr* address, socklen_t) {
    // This only asks. The connection is entered in peers later, when connection_changed reports it
    // as started.
    return static_cast<Impl*>(cls)->peers.may_open(ipv4_of(address)) ? MHD_YES : MHD_NO;
  }

  // The handle that connection_changed stored when the connection started; callers must allow for
  // null.
  static RequestDeadlines::Connection* deadline_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<RequestDeadlines::Connection*>(info->socket_context) : nullptr;
  }

  // Refusals decided from the headers alone, before any of the body is read; 0 when none.
  int refusal_before_body(MHD_Connection* connection, const char* method, const char* url) {
    // With no callback the library just returns the number of headers. Exactly kMaxHeaders still
    // passes.
    if (MHD_get_connection_values(connection, MHD_HEADER_KIND, nullptr, nullptr) > static_cast<int>(kMaxHeaders))
      return 431;
    if (std::strlen(url) > kMaxPathBytes) return 414;
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
    const char* chunked = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding");
    // A body must say its length, so that one too long is refused before it is read.
    if (chunked != nullptr) return 411;
    // A length too large for the type comes back from strtoull as its maximum value, so it is
    // refused here as well.
    if (length != nullptr && std::strtoull(length, nullptr, 10) > kMaxBodyBytes) return 413;
    if (std::string_view(method) == "POST" && std::string_view(url) == kRelayPath) {
      // Asked before the type is checked, so a post of the wrong type goes through the rate limit
      // like any other.
      if (!rate_limit.allow(peer_address(connection), Clock::now())) return 429;
      const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Type");
      if (type == nullptr || !is_form_type(type)) return 415;
    }
    return 0;
  }

  // The library calls this several times for one request: first with the headers only, then once
  // for each piece of the body, and last with an upload size of 0, when the answer is due.
  MHD_Result on_request(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                        std::size_t* upload_size, void** request_cls) {
    current = connection;
    // Null marks the first call. The state made then is kept in the library's slot for the request
    // and deleted in completed().
    auto* request = static_cast<RequestState*>(*request_cls);
    if (request == nullptr) {
      *request_cls = request = new RequestState;
      if (const int status = refusal_before_body(connection, method, url); status != 0)
        return refuse(connection, method, url, status);
      return MHD_YES;
    }
    if (*upload_size > 0) {
      // The length was checked; a body longer than it said cannot come, but a limit is a limit.
      if (request->body.size() + *upload_size > kMaxBodyBytes) return MHD_NO;
      // Setting the size to 0 afterwards tells the library that the piece was used up; otherwise
      // it would offer the same bytes again.
      request->body.append(upload, *upload_size);
      *upload_size = 0;
      return MHD_YES;
    }
    // The request has arrived in full, so the time its answer takes, a delay or a trickle
    // included, is no longer time spent waiting for the peer.
    if (RequestDeadlines::Connection* deadline = deadline_of(connection)) RequestDeadlines::answering(deadline);
    return answer(connection, method, url, *request);
  }

  static MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                           const char* upload, std::size_t* upload_size, void** request_cls) {
    return static_cast<Impl*>(cls)->on_request(connection, url, method, upload, upload_size, request_cls);
  }

  static void completed(void*, MHD_Connection* connection, void** request_cls, MHD_RequestTerminationCode) {
    // Runs however the request ended, so this is the one place that frees its state. The slot may
    // still be null, which delete accepts. The connection can stay open for another request, hence
    // the new moment given to its deadline.
    delete static_cast<RequestState*>(*request_cls);
    *request_cls = nullptr;
    if (RequestDeadlines::Connection* deadline = deadline_of(connection))
      RequestDeadlines::answered(deadline, Clock::now());
  }

  // Keeps the two books on a connection in step: its start is entered in deadlines and in peers,
  // and its end is taken out of both. The deadline handle lives in the socket context, where
  // deadline_of finds it.
  static void connection_changed(void* cls, MHD_Connection* connection, void** socket_context,
                                 MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      *socket_context = impl->deadlines.opened(info != nullptr ? info->connect_fd : -1, Clock::now());
      impl->peers.opened(peer_address(connection));
    } else if (auto* deadline = static_cast<RequestDeadlines::Connection*>(*socket_context)) {
      impl->peers.closed(peer_address(connection));
      impl->deadlines.closed(deadline);
      *socket_context = nullptr;
    }
  }

  static void library_log(void* cls, const char* format, va_list arguments) {
    if (static_cast<Impl*>(cls)->options.quiet) return;
    char text[512];
    // Cuts a message longer than the buffer and always ends it with a null, so the view below is
    // bounded.
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string_view line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    log_line(line);
  }

  // --- the loop ---

  void resume_due(Clock::time_point now, bool all) {
    std::vector<Resume> later;
    for (const Resume& resume : resumes) {
      // A resume only marks the connection; the library goes on with it in the next MHD_run, which
      // is why the loop calls this first. Entries not yet due move to the new list.
      if (all || resume.at <= now) MHD_resume_connection(resume.connection);
      else later.push_back(resume);
    }
    resumes = std::move(later);
  }

  // The shortest of 250 ms, the library's own timeout and the time to each resume. A resume due in
  // 40 ms gives 40, and one already past gives 0 rather than a negative number, which poll() would
  // take as no limit.
  int wait_millis(Clock::time_point now) {
    long long wait = 250;  // how often deadlines are looked at
    MHD_UNSIGNED_LONG_LONG library = 0;
    if (MHD_get_timeout(daemon, &library) == MHD_YES) wait = std::min<long long>(wait, static_cast<long long>(library));
    for (const Resume& resume : resumes)
      wait = std::min<long long>(
          wait, std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(resume.at - now).count()));
    return static_cast<int>(wait);
  }

  void loop() {
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
    // poll() skips a negative descriptor, so without the epoll one the loop would still go round
    // on its timeout.
    const int events = info != nullptr ? info->epoll_fd : -1;
    while (!stop_requested) {
      // The library's epoll descriptor turns readable when one of its sockets has an event, so a
      // single entry covers every connection. wake_fd is not read back, since it is written only
      // once a stop has been asked for and the loop is about to end.
      pollfd ready[2] = {{events, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      poll(ready, 2, wait_millis(Clock::now()));
      // Taken anew, as poll() may have used up the whole wait.
      const Clock::time_point now = Clock::now();
      resume_due(now, false);
      MHD_run(daemon);
      // Comes after MHD_run, so that bytes already waiting in a socket are read before its
      // deadline is judged.
      deadlines.cut_overdue(now);
    }
    // Held-back and trickling answers end at once: resumed, they find the stop and close.
    resume_due(Clock::now(), true);
    MHD_run(daemon);
    MHD_run(daemon);
    // The library requires that no connection is suspended at this point, which the resume of all
    // entries above ensures.
    MHD_stop_daemon(daemon);
    daemon = nullptr;
  }
};

PartnerServer::PartnerServer(PartnerOptions options, const CertificateFiles& certificates)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  if (impl_->options.https) {
    bool cert_ok = false;
    bool key_ok = false;
    // Read before the daemon exists, so an unusable certificate fails here and not in bind().
    impl_->cert_pem = read_whole(certificates.server_cert, cert_ok);
    impl_->key_pem = read_whole(certificates.server_key, key_ok);
    if (!cert_ok || !key_ok || impl_->cert_pem.empty() || impl_->key_pem.empty())
      throw std::runtime_error("cannot set up the server (certificate or key unusable)");
  }
  // Non-blocking, so that the write in stop() cannot hang. It is created last because a
  // constructor that throws does not get its destructor run, and the descriptor would stay open.
  impl_->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl_->wake_fd < 0) throw std::runtime_error("cannot set up the server (no eventfd)");
}

PartnerServer::~PartnerServer() {
  // Covers a server that was bound but whose loop never ran. The library still calls back into
  // Impl while it stops, so this must happen before impl_ is destroyed.
  if (impl_->daemon != nullptr) MHD_stop_daemon(impl_->daemon);
  if (impl_->wake_fd >= 0) close(impl_->wake_fd);
}

int PartnerServer::bind() {
  Impl& impl = *impl_;
  const PartnerOptions& o = impl.options;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(o.port));
  // Only for the error text; port 0, which lets the system choose, is left out of it.
  const std::string where = o.listen + (o.port != 0 ? ":" + std::to_string(o.port) : std::string());
  // Takes an IPv4 address in digits only, so a name such as "localhost" is refused here.
  if (inet_pton(AF_INET, o.listen.c_str(), &address.sin_addr) != 1)
    throw std::runtime_error("cannot listen on " + where);
  MHD_OptionItem tls[] = {{MHD_OPTION_HTTPS_MEM_KEY, 0, impl.key_pem.data()},
                          {MHD_OPTION_HTTPS_MEM_CERT, 0, impl.cert_pem.data()},
                          {MHD_OPTION_END, 0, nullptr}};
  MHD_OptionItem plain[] = {{MHD_OPTION_END, 0, nullptr}};
  // Without a flag for an internal thread the library does nothing on its own: connections are
  // accepted and answered only inside the MHD_run calls of loop().
  const unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG | (o.https ? MHD_USE_TLS : 0);
  impl.daemon = MHD_start_daemon(
      // The logger first, so that no message goes to the library's own.
      flags, 0, &Impl::accept_policy, &impl, &Impl::access, &impl, MHD_OPTION_EXTERNAL_LOGGER, &Impl::library_log,
      &impl, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u, MHD_OPTION_CONNECTION_LIMIT,
      kMaxConnections, MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      kConnectionMemory, MHD_OPTION_NOTIFY_CONNECTION, &Impl::connection_changed, &impl, MHD_OPTION_NOTIFY_COMPLETED,
      &Impl::completed, &impl, MHD_OPTION_ARRAY, o.https ? tls : plain, MHD_OPTION_END);
  if (impl.daemon == nullptr) throw std::runtime_error("cannot listen on " + where);
  const MHD_DaemonInfo* info = MHD_get_daemon_info(impl.daemon, MHD_DAEMON_INFO_BIND_PORT);
  // The port really bound, which the caller needs when it configured port 0.
  return info != nullptr ? info->port : o.port;
}

bool PartnerServer::run() {
  {
    std::lock_guard lock(impl_->state_mutex);
    // Set before stop_requested is read below, while stop() sets the request before it reads
    // running. Whichever comes first, either run() sees the request and skips the loop, or stop()
    // sees running and waits.
    impl_->running = true;
  }
  if (!impl_->stop_requested && impl_->daemon != nullptr) impl_->loop();
  {
    std::lock_guard lock(impl_->state_mutex);
    impl_->finished = true;
  }
  impl_->finished_changed.notify_all();
  return true;
}

void PartnerServer::stop() {
  // The flag must be set before the write: a loop woken earlier would find no request and go back
  // to polling.
  impl_->stop_requested = true;
  const std::uint64_t one = 1;
  if (write(impl_->wake_fd, &one, sizeof one) < 0) {
    // Full already: the loop wakes all the same.
  }
  std::unique_lock lock(impl_->state_mutex);
  if (!impl_->running) return;  // run() sees the request and does not start
  // The predicate makes a stop() after the end return at once. Since only run() sets finished, the
  // waiting has to be done on a thread other than the one in run().
  impl_->finished_changed.wait(lock, [this] { return impl_->finished; });
}

}  // namespace partners
