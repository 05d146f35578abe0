#include "partner_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include "content_folder.h"
#include "notice_log.h"
#include "platform/net/form_encoding.h"
#include "stop_signal.h"
#include "web_files.h"

namespace partners {
namespace {

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
  }
}

std::string error_page(int status) { return std::to_string(status) + " " + reason_phrase(status) + "\n"; }

std::string content_type_for(const std::filesystem::path& file) {
  const auto ext = file.extension();
  if (ext == ".txt") return "text/plain; charset=utf-8";
  // The web app's files; a browser compiles WebAssembly as it arrives only as application/wasm.
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".webmanifest") return "application/manifest+json";
  if (ext == ".png") return "image/png";
  return "application/octet-stream";
}

bool same_endpoint(const sockaddr_storage& address, const std::string& ip, int port) {
  if (address.ss_family != AF_INET) return false;
  const auto& in = reinterpret_cast<const sockaddr_in&>(address);
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
  return ntohs(in.sin_port) == port && ip == text;
}

// httplib gives a handler no socket, yet dropping a connection without a word needs one: the
// TLS object knows it, and for plain http the socket is found by its two endpoints.
int connection_socket(const httplib::Request& req) {
  if (req.ssl != nullptr) return SSL_get_fd(req.ssl);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const int highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
  for (int fd = 0; fd < highest; ++fd) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_size = sizeof local;
    socklen_t peer_size = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) continue;
    if (same_endpoint(local, req.local_addr, req.local_port) && same_endpoint(peer, req.remote_addr, req.remote_port))
      return fd;
  }
  return -1;
}

}  // namespace

struct PartnerServer::Impl {
  PartnerOptions options;
  std::unique_ptr<httplib::Server> server;
  StopSignal stop;
  NoticeLog notices;
  std::mutex random_mutex;
  std::mt19937_64 random;
  // Sequentially consistent, so that a stop racing the start is seen by one side or the other.
  std::atomic<bool> stop_requested = false;
  std::atomic<bool> running = false;
  std::atomic<bool> finished = false;

  explicit Impl(PartnerOptions o)
      : options(std::move(o)), notices(options.state_dir / "notices.jsonl"), random(options.seed) {}

  void handle(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    const bool stopped_while_waiting =
        options.delay_seconds > 0 && !stop.sleep_for(std::chrono::duration<double>(options.delay_seconds));
    if (stopped_while_waiting || options.close.contains(path)) {
      // The worker then fails to write its answer and closes the socket itself.
      const int fd = connection_socket(req);
      if (fd >= 0) shutdown(fd, SHUT_RDWR);
      return;
    }
    if (auto it = options.status.find(path); it != options.status.end()) {
      res.status = it->second;
      answer(res, error_page(it->second), "text/plain; charset=utf-8");
      return;
    }
    if (auto it = options.redirects.find(path); it != options.redirects.end()) {
      res.set_redirect(it->second.location, it->second.status);
      return;
    }
    if (options.big.contains(path)) {
      answer(res, std::string(kBigBodyBytes, 'Q'), "text/plain; charset=utf-8");
      return;
    }
    if (req.method == "POST" && path == kRelayPath) {
      relay(req, res);
      return;
    }
    if (req.method == "GET" || req.method == "HEAD") {  // httplib leaves a HEAD answer's body out
      // The documents first, then the web app, so the app and its documents share one origin.
      auto file = resolve_content_path(options.content_dir, path);
      bool web_app = false;
      std::filesystem::path sent;
      if (!file && !options.web_dir.empty()) {
        const std::string web_path = path == "/" ? "/index.html" : path;
        file = resolve_content_path(options.web_dir, web_path);
        web_app = file.has_value();
        // The copy compressed at build time; without one, httplib compresses text as it sends
        // it (brotli at its slowest setting: 170 ms for the app's script here).
        if (web_app && accepts_gzip(req.get_header_value("Accept-Encoding")))
          if (auto copy = gzip_copy(options.web_dir, web_path, *file)) sent = *copy;
      }
      if (file) {
        // The app's files change with each build, and its service worker keeps them offline:
        // the browser asks again every time rather than guessing how long they stay good.
        if (web_app) {
          res.set_header("Cache-Control", "no-cache");
          res.set_header("Vary", "Accept-Encoding");
        }
        if (!sent.empty()) res.set_header("Content-Encoding", "gzip");
        std::ifstream in(sent.empty() ? *file : sent, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
          res.status = 500;
          answer(res, error_page(500), "text/plain; charset=utf-8");
          return;
        }
        if (sent.empty()) answer(res, std::move(body), content_type_for(*file));
        else answer_encoded(res, std::move(body), content_type_for(*file));
        return;
      }
    }
    res.status = path == kRelayPath ? 405 : 404;
    answer(res, error_page(res.status), "text/plain; charset=utf-8");
  }

  void relay(const httplib::Request& req, httplib::Response& res) {
    if (options.relay_fail_ratio > 0) {
      std::lock_guard lock(random_mutex);
      if (std::bernoulli_distribution(options.relay_fail_ratio)(random)) {
        res.status = 500;
        answer(res, "1", "text/plain; charset=utf-8");
        return;
      }
    }
    // Our own decoder: httplib's parameter map loses the order of the fields.
    const std::vector<platform::FormField> fields = platform::net::form_decode(req.body);
    if (!notices.append(fields, std::chrono::system_clock::now())) {
      std::fprintf(stderr, "qzt-partners: cannot append to %s\n", notices.path().c_str());
      res.status = 500;
      answer(res, "1", "text/plain; charset=utf-8");
      return;
    }
    answer(res, options.relay_body.value_or("0"), "text/plain; charset=utf-8");
  }

  // A body already gzip-encoded. httplib compresses a text body it is given whole once more, but
  // leaves a body of known length from a provider as it is.
  void answer_encoded(httplib::Response& res, std::string body, const std::string& type) {
    if (options.trickle) {
      answer(res, std::move(body), type);
      return;
    }
    auto shared = std::make_shared<std::string>(std::move(body));
    res.set_content_provider(shared->size(), type,
                             [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(shared->data() + offset, length);
                             });
  }

  void answer(httplib::Response& res, std::string body, const std::string& type) {
    // An empty body has nothing to trickle; a provider of no bytes would make the library send
    // an answer of no length that never ends.
    if (!options.trickle || body.empty()) {
      res.set_content(body, type);
      return;
    }
    auto shared = std::make_shared<std::string>(std::move(body));
    res.set_content_provider(shared->size(), type,
                             [this, shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (!stop.sleep_for(std::chrono::seconds(1))) return false;
                               return sink.write(shared->data() + offset, 1);
                             });
  }
};

PartnerServer::PartnerServer(PartnerOptions options, const CertificateFiles& certificates)
    : impl_(std::make_unique<Impl>(std::move(options))) {
  if (impl_->options.https) {
    impl_->server =
        std::make_unique<httplib::SSLServer>(certificates.server_cert.c_str(), certificates.server_key.c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  httplib::Server& server = *impl_->server;
  if (!server.is_valid()) throw std::runtime_error("cannot set up the server (certificate or key unusable)");
  server.set_keep_alive_timeout(2);
  server.set_read_timeout(10);
  server.set_write_timeout(10);
  server.set_payload_max_length(1024 * 1024);
  server.set_tcp_nodelay(true);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  server.Get(".*", handler);
  server.Post(".*", handler);
  if (!impl_->options.quiet) {
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "qzt-partners: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });
  }
}

PartnerServer::~PartnerServer() = default;

int PartnerServer::bind() {
  httplib::Server& server = *impl_->server;
  const std::string& host = impl_->options.listen;
  if (impl_->options.port == 0) {
    const int port = server.bind_to_any_port(host);
    if (port <= 0) throw std::runtime_error("cannot listen on " + host);
    return port;
  }
  if (!server.bind_to_port(host, impl_->options.port))
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(impl_->options.port));
  return impl_->options.port;
}

bool PartnerServer::run() {
  impl_->running = true;
  // A stop that saw `running` waits for `finished`, so the early return must set it too.
  if (impl_->stop_requested) {
    impl_->finished = true;
    return true;
  }
  const bool ok = impl_->server->listen_after_bind();
  impl_->finished = true;
  return ok;
}

void PartnerServer::stop() {
  impl_->stop_requested = true;
  impl_->stop.stop();
  if (!impl_->running) return;  // run() sees the request and does not start
  // httplib ignores a stop that comes before its accept loop has begun: repeat until it took.
  while (!impl_->finished) {
    impl_->server->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace partners
