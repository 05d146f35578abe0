/*
 * Ties a component to its runtime and owns the routines it has started. A routine stays in the
 * list until it is done; reaping then reports the exception it ended with, if there is one, and
 * drops it. Reaping happens after the first step and after each resume that finishes a routine
 * with an owner.
 */
#include "platform/component.h"

#include <exception>

#include "platform/runtime.h"

namespace platform {

Component::~Component() = default;

ObjectRef Component::object() const { return runtime_->scene().ref(object_); }

void Component::start_routine(Routine routine, std::string_view name) {
  if (!routine.handle()) return;
  auto& promise = routine.handle().promise();
  promise.owner = this;
  promise.name = name;
  routines_.push_back(std::move(routine));
  reap_routines();  // its first step may already have been its last
}

WaitSeconds Component::wait_seconds(double seconds) const {
  return WaitSeconds(runtime_->scheduler(), runtime_->now() + seconds_to_ns(seconds));
}

HttpWait Component::wait_for(std::shared_ptr<HttpRequest> request) const {
  return HttpWait(*runtime_, std::move(request));
}

void Component::reap_routines() {
  // Erasing moves the next routine into slot i, so i advances only past unfinished ones.
  for (std::size_t i = 0; i < routines_.size();) {
    if (!routines_[i].done()) {
      ++i;
      continue;
    }
    auto& promise = routines_[i].handle().promise();
    if (promise.error) {
      const std::exception_ptr error = promise.error;
      // Rethrown inside the guard, so a routine's failure is handled under its own name.
      runtime_->guarded(*this, promise.name, [&] { std::rethrow_exception(error); });
    }
    routines_.erase(routines_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void resume_routine(Routine::Handle handle) {
  Component* owner = handle.promise().owner;
  handle.resume();
  if (owner != nullptr && handle.done()) owner->reap_routines();
}

HttpWait::~HttpWait() {
  // A wait that never suspended was never added to the runtime.
  if (registered_) runtime_->remove_http_wait(this);
}

void HttpWait::await_suspend(Routine::Handle handle) {
  handle_ = handle;
  registered_ = true;
  runtime_->add_http_wait(this);
}

}  // namespace platform
