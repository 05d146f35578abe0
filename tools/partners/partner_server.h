#pragma once
// The local content server and notice relay, on loopback unless told to listen further.
//
// GET <path> serves the file of that path in the content folder; POST /mailondrell/mail.php
// records the form in notices.jsonl in the state folder and answers "0". The test behaviours
// of PartnerOptions apply first. One thread answers every connection, event by event (an HTTP
// library that never blocks on a peer), so slow peers hold no worker; each request is bounded
// in its size and in the time it may take to arrive (partner_options.h).

#include <memory>

#include "certificates.h"
#include "partner_options.h"

namespace partners {

class PartnerServer {
 public:
  // `certificates` is required for https and ignored for http. Throws std::runtime_error.
  PartnerServer(PartnerOptions options, const CertificateFiles& certificates);
  ~PartnerServer();
  PartnerServer(const PartnerServer&) = delete;  // handlers refer to it
  PartnerServer& operator=(const PartnerServer&) = delete;

  // Binds the configured address (127.0.0.1 by default) at the configured port and returns the port bound. Throws on
  // failure.
  int bind();
  // Accepts and answers until stop(), on the calling thread; returns false when listening failed.
  bool run();
  // Safe from any thread, before or during run(); wakes delayed and trickling answers and
  // returns once run() has returned (or will return at once).
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace partners
