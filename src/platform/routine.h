#pragma once
// Timed routines: eager C++20 coroutines owned by the component that started them.
//
// A routine's first step runs inside the call that creates it, up to its first co_await. The
// component then hands it to start_routine(), which keeps it until it ends; destroying the
// component destroys its routines, and each awaiter unregisters itself in its destructor, so a
// destroyed routine is never resumed.

#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/http.h"
#include "platform/scheduler.h"

namespace platform {

class Component;
class Runtime;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    Component* owner = nullptr;  // set by start_routine, before any later step can run
    std::string name;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;  // one owner for each frame
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Resumes a suspended routine, then lets its owner dispose of it if that step was its last.
void resume_routine(Routine::Handle handle);

// co_await wait_seconds(s): resumes in the first frame at or after now + s.
class WaitSeconds {
 public:
  WaitSeconds(Scheduler& scheduler, TimeNs due) : scheduler_(&scheduler), due_(due) {}
  WaitSeconds(const WaitSeconds&) = delete;
  WaitSeconds& operator=(const WaitSeconds&) = delete;
  ~WaitSeconds() {
    if (registered_) scheduler_->cancel(key_);
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) {
    key_ = scheduler_->add(due_, [this, handle] {
      registered_ = false;
      resume_routine(handle);
    });
    registered_ = true;
  }
  void await_resume() const noexcept {}

 private:
  Scheduler* scheduler_;
  TimeNs due_;
  Scheduler::Key key_{};
  bool registered_ = false;
};

// co_await wait_for(request): resumes in the HTTP step of the first frame that finds it done, and
// gives the request back as a shared pointer, so the result outlives the co_await expression.
class HttpWait {
 public:
  HttpWait(Runtime& runtime, std::shared_ptr<HttpRequest> request) : runtime_(&runtime), request_(std::move(request)) {}
  HttpWait(const HttpWait&) = delete;
  HttpWait& operator=(const HttpWait&) = delete;
  ~HttpWait();
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle);
  std::shared_ptr<HttpRequest> await_resume() const noexcept { return request_; }

  const HttpRequest& request() const { return *request_; }
  Routine::Handle handle() const { return handle_; }
  void mark_resumed() { registered_ = false; }

 private:
  Runtime* runtime_;
  std::shared_ptr<HttpRequest> request_;
  Routine::Handle handle_{};
  bool registered_ = false;
};

}  // namespace platform
