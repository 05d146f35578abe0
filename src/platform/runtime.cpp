#include "platform/runtime.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <typeinfo>

namespace platform {

Runtime::Runtime(RuntimeConfig config) : config_(std::move(config)) {}

Runtime::~Runtime() {
  // Routines die with their components, before the scheduler and the wait lists they use.
  components_.clear();
}

// The runtime, class and object are filled in after create() returns, so a component's constructor
// cannot rely on them; start() can. `klass` is kept by address and must outlive the component.
int Runtime::add_component(const ComponentClass& klass, std::uint32_t object) {
  std::unique_ptr<Component> component = klass.create();
  component->runtime_ = this;
  component->class_ = &klass;
  component->object_ = object;
  components_.push_back(std::move(component));
  ++unstarted_;
  return static_cast<int>(components_.size() - 1);
}

Component* Runtime::find_component(std::string_view class_name) {
  for (auto& c : components_)
    if (c->class_->name == class_name) return c.get();
  return nullptr;
}

// A missing name gives an empty string, which the caller cannot tell from a setting that is
// present but empty.
std::string Runtime::setting(std::string_view name) const {
  auto it = config_.settings.find(name);
  return it == config_.settings.end() ? std::string() : it->second;
}

LocalDateTime Runtime::local_now() const {
  // The date changes once a second and is asked for every frame: the calendar sums (the system's
  // time zone rules, which in a browser go through its Date) run once.
  const bool system = config_.clock == ClockMode::System;
  const std::int64_t second = system                    ? static_cast<std::int64_t>(std::time(nullptr))
                              : config_.virtual_seconds ? config_.virtual_seconds(now_)
                                                        : now_ / kNsPerSecond;
  if (second != local_second_) {
    local_at_second_ =
        system ? system_local_at(static_cast<std::time_t>(second)) : add_seconds(config_.start_local, second);
    local_second_ = second;
  }
  return local_at_second_;
}

void Runtime::log_failure(const Component& component, std::string_view what) {
  try {
    // Rethrows the exception that guarded() is handling, to sort it by type. With no exception in
    // flight, a bare throw would end the program.
    throw;
  } catch (const MissingObject& e) {
    log().write(component.component_class().name + "." + std::string(what) + ": missing object: " + e.what());
  } catch (const std::exception& e) {
    log().write(component.component_class().name + "." + std::string(what) + ": " + e.what());
  } catch (...) {
    log().write(component.component_class().name + "." + std::string(what) + ": unknown error");
  }
}

void Runtime::call_operation(Component& component, std::string_view name) {
  const OperationSpec* op = component.component_class().operation(name);
  if (op == nullptr) {
    log().write(component.component_class().name + " has no operation " + std::string(name));
    return;
  }
  guarded(component, name, [&] { op->call(component); });
}

void Runtime::call_purchase_handler(Component& component, std::string_view handler, const Product& product) {
  const PurchaseHandlerSpec* spec = component.component_class().purchase_handler(handler);
  if (spec == nullptr) {
    log().write(component.component_class().name + " has no purchase handler " + std::string(handler));
    return;
  }
  guarded(component, handler, [&] { spec->call(component, product); });
}

void Runtime::call_failure_handler(Component& component, std::string_view handler, const Product& product,
                                   FailureReason reason) {
  const FailureHandlerSpec* spec = component.component_class().failure_handler(handler);
  if (spec == nullptr) {
    log().write(component.component_class().name + " has no failure handler " + std::string(handler));
    return;
  }
  guarded(component, handler, [&] { spec->call(component, product, reason); });
}

// The operation is looked up once, here, and its spec kept for the later calls. A period of zero
// or less gives a single invocation.
void Runtime::invoke_repeating(Component& component, std::string_view name, double delay, double period) {
  const OperationSpec* op = component.component_class().operation(name);
  if (op == nullptr) {
    log().write(component.component_class().name + " has no operation " + std::string(name) + " to invoke");
    return;
  }
  repeating_.push_back(Repeating{&component, op, now_ + seconds_to_ns(delay), seconds_to_ns(period)});
  schedule_repeating(repeating_.size() - 1, 0);
}

// Invocation n is due at first + n * period, so no rounding accumulates. A stretch in which the
// loop did not run (a stalled window) is not made up for afterwards: the next due time is the
// first one after now.
void Runtime::schedule_repeating(std::size_t index, std::int64_t n) {
  const Repeating& r = repeating_[index];
  TimeNs due = r.first + n * r.period;
  if (n > 0 && r.period > 0 && due <= now_) {
    // Skips the missed invocations. With first = 1 s, period = 2 s, n = 1 and now_ = 8 s, due is 3
    // s; n grows by 5 / 2 + 1 = 3 to 4, and due becomes 9 s. The + 1 keeps due strictly after now_
    // even when the division is exact. Invocation 0 is exempt, so a zero delay is due at once.
    n += (now_ - due) / r.period + 1;
    due = r.first + n * r.period;
  }
  scheduler_.add(due, [this, index, n] {
    const Repeating& rep = repeating_[index];
    guarded(*rep.target, rep.op->name, [&] { rep.op->call(*rep.target); });
    if (rep.period > 0) schedule_repeating(index, n + 1);
  });
}

void Runtime::dispatch_tap(std::uint32_t index) {
  // The tap was queued earlier, and an event before it may have removed or hidden the object; such
  // a tap is dropped without a log line.
  if (!scene_.alive(index) || !scene_.shown(index)) return;
  const Object& object = scene_.at(index);
  if (object.kind == ObjectKind::PurchaseButton) {
    if (purchase_tap_) purchase_tap_(index);
    return;
  }
  const ButtonBinding& b = object.button;
  switch (b.kind) {
    case ButtonBinding::Kind::None: return;
    case ButtonBinding::Kind::Operation:
      // A negative index means no component, so the sign is tested before the cast to an unsigned
      // type.
      if (b.component >= 0 && static_cast<std::size_t>(b.component) < components_.size())
        call_operation(*components_[static_cast<std::size_t>(b.component)], b.operation);
      return;
    case ButtonBinding::Kind::ShowPanel:
    case ButtonBinding::Kind::HidePanel:
      if (scene_.alive(b.target)) scene_.ref(b.target).set_active(b.kind == ButtonBinding::Kind::ShowPanel);
      return;
    case ButtonBinding::Kind::OpenLink:
      if (config_.open_link) config_.open_link(b.address);
      else log().write("Link: " + b.address);
      return;
  }
}

void Runtime::dispatch(const QueuedEvent& event) {
  switch (event.kind) {
    case QueuedEvent::Kind::Tap: dispatch_tap(event.object); return;
    case QueuedEvent::Kind::TextEdit:
      if (scene_.alive(event.object)) scene_.ref(event.object).set_text(event.text);
      return;
    case QueuedEvent::Kind::Call:
      if (event.run) event.run();
      return;
  }
}

void Runtime::resume_http_waits() {
  // Snapshot: a resumed routine may start new requests, which wait for a later frame.
  std::vector<HttpWait*> ready;
  for (HttpWait* wait : http_waits_)
    if (wait->request().done) ready.push_back(wait);
  for (HttpWait* wait : ready) {
    // An earlier resume in this loop may have destroyed this waiter, which unregisters itself. The
    // pointer is therefore only compared until it is found in the list again.
    if (std::find(http_waits_.begin(), http_waits_.end(), wait) == http_waits_.end()) continue;
    // Unregistering comes first because the HttpWait lives in the routine's frame: once resumed,
    // the routine can leave the co_await and destroy it, so `wait` is not touched after
    // resume_routine.
    remove_http_wait(wait);
    wait->mark_resumed();
    resume_routine(wait->handle());
    if (ended_) return;
  }
}

void Runtime::run_frame(TimeNs time) {
  if (ended_) return;
  // The first frame has no predecessor, so it counts as its own and the delta is 0.
  previous_ = frames_ == 0 ? time : now_;
  now_ = time;
  delta_seconds_ = static_cast<float>(static_cast<double>(now_ - previous_) / 1e9);

  // 1. input
  input_.begin_frame(held_keys_);
  std::vector<QueuedEvent> events;
  // Events posted while these are dispatched land in the emptied queue and wait for the next
  // frame, and the loop never walks a vector that is growing.
  events.swap(events_);
  for (const QueuedEvent& event : events) {
    dispatch(event);
    if (ended_) return;
  }
  // 2. start-up operations (a component added by one of them starts in this same pass)
  for (std::size_t i = 0; unstarted_ > 0 && i < components_.size(); ++i) {
    // start() may add components and make the vector reallocate. The reference stays valid because
    // each component has its own heap allocation, and the loop goes by index for the same reason.
    Component& c = *components_[i];
    if (c.started_) continue;
    // Marked before the call, so a start() that throws is logged once and not tried again.
    c.started_ = true;
    --unstarted_;
    guarded(c, "Start", [&] { c.start(); });
    if (ended_) return;
  }
  // 3. per-frame operations
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    guarded(c, "Update", [&] { c.update(); });
    if (ended_) return;
  }
  // 4. due work
  scheduler_.run_due(now_);
  if (ended_) return;
  // 5. HTTP
  if (config_.http != nullptr) {
    // Polling first lets a request that finishes now resume its routine in this same frame.
    config_.http->poll();
    resume_http_waits();
  }
  // Not reached when quit() was called in an earlier step, so such a frame is not counted.
  ++frames_;
}

}  // namespace platform
