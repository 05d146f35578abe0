// qzt-partners: a local content server and notice relay for running and testing the app on one
// machine (or, with --listen, on its network). Prints "ca: PATH" (https only), a "network: URL"
// line for each address other machines reach, and then "listening on URL" once it accepts.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "certificates.h"
#include "listen_address.h"
#include "log_text.h"
#include "partner_options.h"
#include "partner_server.h"
#include "state_lock.h"

namespace fs = std::filesystem;

namespace {

// Another qzt-partners held the state folder longer than we waited: EX_TEMPFAIL, try again.
constexpr int kExitStateBusy = 75;
constexpr int kStateLockPatienceSeconds = 5;

// <prefix>/share/qzt-miner beside <prefix>/bin, where the installed documents are; a build
// tree has the same layout (tools/share/qzt-miner beside tools/partners, made by CMake).
fs::path data_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().parent_path() / "share" / "qzt-miner";
}

fs::path default_content_dir() {
  const fs::path dir = data_dir() / "content";
  std::error_code ec;
  return fs::is_directory(dir / "vantorminer", ec) ? dir : fs::path();
}

// The web app's page folder; none when it has not been built (the build tree links it to the
// web preset's folder).
fs::path default_web_dir() {
  const fs::path dir = data_dir() / "web";
  std::error_code ec;
  return fs::is_regular_file(dir / "index.html", ec) ? dir : fs::path();
}

// More connections than the default descriptor limit may be open at once (kMaxConnections).
void raise_descriptor_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, 4096);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

fs::path default_state_dir() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/')
    return fs::path(xdg) / "qzt-miner" / "partners";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "state" / "qzt-miner" / "partners";
}

// "PATH=VALUE" split at its last "=" (paths may hold "=", values here do not).
void make_private_folders(const fs::path& folder) {
  fs::path level;
  for (const fs::path& part : folder) {
    level /= part;
    if (mkdir(level.c_str(), 0700) == 0) chmod(level.c_str(), 0700);  // the umask may have narrowed less
  }
}

bool split_assignment(const std::string& text, std::string& path, std::string& value) {
  const std::size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0 || text[0] != '/') return false;
  path = text.substr(0, eq);
  value = text.substr(eq + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  partners::PartnerOptions options;
  bool plain_http = false;
  bool exit_with_stdin = false;
  int port = -1;
  std::string content;
  std::string web;
  std::string state;
  std::vector<std::string> status;
  std::vector<std::string> redirects;
  std::vector<std::string> close;
  std::vector<std::string> big;
  std::string relay_body;

  std::string listen = "127.0.0.1";

  CLI::App app{"Local content server and notice relay for QZT Vantor Miner (loopback unless --listen)", "qzt-partners"};
  app.add_flag("--http", plain_http, "Plain http instead of https");
  app.add_option("--port", port, "Port; 0 picks a free one (default 8443, 8080 with --http)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--listen", listen,
                 "IPv4 address to listen on: 127.0.0.1 (default), another of this machine's, or 0.0.0.0 for all; "
                 "beyond loopback, other machines on the network reach it");
  app.add_option("--content", content, "Folder served under / (default: share/qzt-miner/content beside bin/)");
  app.add_option("--web", web,
                 "The built web app's folder, served at / (default: share/qzt-miner/web beside bin/ when built)");
  app.add_option("--state", state,
                 "State folder: CA, server certificate, notices.jsonl "
                 "(default: $XDG_STATE_HOME/qzt-miner/partners)");
  app.add_option("--status", status, "PATH=CODE: answer PATH with status CODE");
  app.add_option("--redirect", redirects,
                 "PATH=URL or PATH=3xx:URL: answer PATH with a redirect (302 unless given) to URL");
  app.add_option("--delay", options.delay_seconds, "Delay every answer by SECONDS")->check(CLI::Range(0.0, 86400.0));
  app.add_flag("--trickle", options.trickle, "Send every body one byte a second");
  auto* relay_body_option = app.add_option("--relay-body", relay_body, "Answer the relay with TEXT instead of 0");
  app.add_option("--relay-fail-ratio", options.relay_fail_ratio, "Answer this share of relay posts with 500 \"1\"")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--seed", options.seed, "Seed for --relay-fail-ratio");
  app.add_option("--close", close, "PATH: close the connection without answering");
  app.add_option("--big", big, "PATH: serve 8 MiB + 1 bytes");
  app.add_option("--request-deadline", options.request_deadline_seconds,
                 "Seconds a request may take to arrive whole, TLS handshake included (default 30)")
      ->check(CLI::Range(0.1, 3600.0));
  app.add_option("--connections-per-address", options.connections_per_address,
                 "Connections one IPv4 address beyond loopback may hold at once (default 8)")
      ->check(CLI::Range(1, 256));
  app.add_option("--notices-cap", options.notices_cap_bytes,
                 "Bytes notices.jsonl may reach; posts past it are refused with 503 (default 67108864, 64 MiB)");
  app.add_option("--relay-rate", options.relay_posts_per_minute,
                 "Relay posts a minute from one address beyond loopback; more get 429 (default 20)")
      ->check(CLI::Range(0, 100000));
  app.add_flag("--limit-loopback", options.limit_loopback,
               "Apply the per-address limits (connections, relay rate) to loopback peers too (for tests)");
  app.add_flag("--quiet", options.quiet, "Log no line per request");
  app.add_flag("--exit-with-stdin", exit_with_stdin, "Stop when standard input ends (for test harnesses)");
  CLI11_PARSE(app, argc, argv);

  const auto address = partners::ListenAddress::parse(listen);
  if (!address) {
    partners::log_line("--listen wants an IPv4 address such as 127.0.0.1 or 0.0.0.0, got " + listen);
    return 2;
  }
  options.listen = address->address;
  options.https = !plain_http;
  if (plain_http && !address->loopback())
    std::cerr << "qzt-partners: plain http beyond loopback: a browser on another machine gives the web app no "
                 "secure context there; leave out --http\n";
  options.port = port >= 0 ? port : (plain_http ? 8080 : 8443);
  if (relay_body_option->count() > 0) options.relay_body = relay_body;
  for (const std::string& item : status) {
    std::string path, code;
    char* end = nullptr;
    const long value = split_assignment(item, path, code) ? std::strtol(code.c_str(), &end, 10) : 0;
    if (end == nullptr || *end != '\0' || value < 100 || value > 599) {
      partners::log_line("--status wants PATH=CODE with CODE from 100 to 599, got " + item);
      return 2;
    }
    options.status[path] = static_cast<int>(value);
  }
  for (const std::string& item : redirects) {
    std::string path, target;
    partners::PartnerOptions::Redirect redirect;
    // PATH=CODE:URL gives the status; PATH=URL is a 302.
    if (split_assignment(item, path, target) && target.size() > 4 && target[0] == '3' && target[3] == ':' &&
        std::isdigit(static_cast<unsigned char>(target[1])) != 0 &&
        std::isdigit(static_cast<unsigned char>(target[2])) != 0) {
      redirect.status = std::stoi(target.substr(0, 3));
      target.erase(0, 4);
    }
    if (path.empty() || target.empty()) {
      partners::log_line("--redirect wants PATH=URL or PATH=CODE:URL, got " + item);
      return 2;
    }
    redirect.location = target;
    options.redirects[path] = redirect;
  }
  options.close.insert(close.begin(), close.end());
  options.big.insert(big.begin(), big.end());

  options.content_dir = content.empty() ? default_content_dir() : fs::path(content);
  if (options.content_dir.empty() || !fs::is_directory(options.content_dir)) {
    std::cerr << "qzt-partners: no content folder found beside the program (share/qzt-miner/content); name one with "
                 "--content DIR\n";
    return 2;
  }
  options.web_dir = web.empty() ? default_web_dir() : fs::path(web);
  if (!web.empty() && !fs::is_regular_file(options.web_dir / "index.html")) {
    partners::log_line("--web " + web + ": no index.html there; build the web app first (tools/test web)");
    return 2;
  }
  options.state_dir = state.empty() ? default_state_dir() : fs::path(state);

  // Signals go to one thread that stops the server; every other thread has them blocked. A
  // shell starts background jobs with SIGINT ignored, which would hide it from sigwait.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client hanging up mid-answer is not our end
  raise_descriptor_limit();

  try {
    // Every folder made here is its owner's alone (0700), the ones above the state folder too;
    // folders that exist are left as they are.
    make_private_folders(options.state_dir);
    if (!fs::is_directory(options.state_dir)) {
      partners::log_line("cannot create the state folder " + options.state_dir.string());
      return 1;
    }
    partners::CertificateFiles certificates;
    if (options.https) {
      // Partners starting at once on one folder take turns, so one CA comes out of it.
      const partners::StateLock lock(options.state_dir, std::chrono::seconds(kStateLockPatienceSeconds));
      std::string notice;
      certificates = partners::ensure_certificates(options.state_dir, address->certificate_addresses(), &notice);
      if (!notice.empty()) partners::log_line(notice);
    }

    partners::PartnerServer server(options, certificates);
    const int bound = server.bind();

    std::atomic<bool> signalled = false;
    std::thread stopper([&] {
      int received = 0;
      sigwait(&stop_signals, &received);
      signalled = true;
      server.stop();
    });
    if (exit_with_stdin) {
      std::thread([] {
        char buffer[256];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        kill(getpid(), SIGTERM);
      }).detach();
    }

    if (options.https)
      for (const std::string& network : address->network_addresses())
        if (!partners::ca_vouches_for(network))
          partners::log_line(network +
                             " is not a private address; the CA vouches for private ones only, so a device "
                             "there refuses the certificate (listen on a 10.x, 172.16-31.x or 192.168.x "
                             "address)");
    if (options.https) std::printf("ca: %s\n", fs::absolute(certificates.ca_cert).c_str());
    const char* scheme = options.https ? "https" : "http";
    // Where other machines reach it first; the last line is the address for this machine.
    for (const std::string& network : address->network_addresses())
      std::printf("network: %s://%s:%d\n", scheme, network.c_str(), bound);
    std::printf("listening on %s://%s:%d\n", scheme, address->local().c_str(), bound);
    std::fflush(stdout);

    const bool ok = server.run();
    if (!signalled) kill(getpid(), SIGTERM);  // lets the stopper thread finish
    stopper.join();
    if (!ok && !signalled) {
      std::cerr << "qzt-partners: the server stopped unexpectedly\n";
      return 1;
    }
    return 0;
  } catch (const partners::StateFolderBusy& e) {
    partners::log_line(e.what());
    return kExitStateBusy;
  } catch (const std::exception& e) {
    partners::log_line(e.what());
    return 1;
  }
}
