#include "shell/window/ui_session.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "shell/layout/person_tap.h"
#include "shell/window/draw_kit.h"

namespace shell::window {

UiSession::UiSession(platform::Runtime& runtime, platform::PurchaseService* purchases)
    : runtime_(runtime), purchases_(purchases), painter_(fonts_, purchases), dialog_(purchases) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ImGui's own state is worth a file in the user's folder
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;  // a blinking caret would redraw the window twice a second
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = {0, 0};
  style.WindowBorderSize = 0;
  style.WindowRounding = 0;
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
  if (purchases_ != nullptr)
    purchases_->set_confirm_handler([this](const platform::Product& product) {
      dialog_.open(product);
      layout_stale_ = true;  // the dialog is placed with the next layout, once fonts exist
      focus_.clear();
      release_entry();
      full_ = true;
    });
}

UiSession::~UiSession() {
  if (purchases_ != nullptr) purchases_->set_confirm_handler({});
  ImGui::DestroyContext(imgui_);
}

std::string UiSession::set_display(int pixel_w, int pixel_h, float scale) {
  ImGui::SetCurrentContext(imgui_);
  pixel_w = std::max(1, pixel_w);
  pixel_h = std::max(1, pixel_h);
  if (scale > 0) {
    const float w = std::min(kWidestScreen, static_cast<float>(pixel_w) / scale);
    screen_ = {0, 0, w, static_cast<float>(pixel_h) / scale};
  } else {
    screen_ = {0, 0, static_cast<float>(runtime_.screen_width()), static_cast<float>(runtime_.screen_height())};
  }
  view_ = View::fit(screen_.w, screen_.h, pixel_w, pixel_h);
  // Fine steps keep text within a percent or two of its box; each step costs an atlas build.
  const float q = std::max(0.5f, std::round(view_.scale * 32) / 32);
  want_glyphs();
  if (q != font_scale_ || fonts_.lacks_glyphs()) {
    std::string error = fonts_.build(fonts_in_use(runtime_.scene()), q);
    if (!error.empty()) return error;
    font_scale_ = q;
    fonts_changed_ = true;
  }
  layout_stale_ = true;
  full_ = true;
  composed_ = false;
  return {};
}

void UiSession::want_glyphs() {
  const platform::Scene& scene = runtime_.scene();
  for (std::uint32_t i = 0; i < scene.slot_count(); ++i)
    if (scene.alive(i)) fonts_.want(scene.at(i).text);
  dialog_.want_glyphs(fonts_);
}

void UiSession::relayout() {
  layout_ = lay_out(runtime_.scene(), screen_, fonts_, {.scroll = &scroll_, .purchases = purchases_});
  // The layout keeps each offset within what its panel can scroll.
  for (const Placed& p : layout_.items)
    if (p.scrolls()) scroll_[p.object] = p.scrolled;
  if (dialog_.is_open()) dialog_.lay_out(screen_, fonts_);
  layout_stale_ = false;
  refresh_focus_order();
  hovered_ = target_at(view_.logical_x(mouse_x_), view_.logical_y(mouse_y_));
}

void UiSession::refresh_focus_order() {
  focus_.set_order(dialog_.is_open() ? dialog_.focus_order() : layout_.focus_order());
}

std::optional<std::uint32_t> UiSession::target_at(float lx, float ly) const {
  if (dialog_.is_open()) return dialog_.hit(lx, ly);
  const Placed* p = layout_.hit(lx, ly);
  if (p == nullptr) return std::nullopt;
  return p->object;
}

// --- input ---------------------------------------------------------------------------------------

void UiSession::pointer_moved(float x, float y) {
  mouse_x_ = x;
  mouse_y_ = y;
  if (dragging_) {
    painter_.scroll(*dragging_) -= (y - drag_y_) / view_.scale;
    drag_y_ = y;
    full_ = true;
  }
  // A press that moves more than a finger's wobble drags its panel rather than tapping.
  if (panning_ && mouse_down_ && (panned_ || std::abs(y - pan_y_) > 8 * view_.scale)) {
    panned_ = true;
    pressed_.reset();
    scroll_panel(*panning_, -(y - pan_y_) / view_.scale);
    pan_y_ = y;
  }
  const auto now = target_at(view_.logical_x(x), view_.logical_y(y));
  if (now != hovered_) {
    hovered_ = now;
    full_ = true;
  }
  if (editing() && mouse_down_) settle_ = kSettleFrames;  // selecting text by drag
}

void UiSession::pointer_pressed(float x, float y) {
  pointer_moved(x, y);
  mouse_down_ = true;
  mouse_clicked_ = true;
  pressed_ = hovered_;
  full_ = true;
  settle_ = kSettleFrames;
  panning_.reset();
  panned_ = false;
  if (!dialog_.is_open())
    if (const Placed* s = layout_.scroller_at(view_.logical_x(x), view_.logical_y(y))) {
      panning_ = s->object;
      pan_y_ = y;
    }
  if (!pressed_) return;
  const Placed* p = PurchaseDialog::owns(*pressed_) ? nullptr : layout_.find(*pressed_);
  if (p != nullptr && p->visual == Visual::Entry) {
    focus_.focus(p->object);
    want_entry(p->object);
  } else if (p != nullptr && p->visual == Visual::Document) {
    dragging_ = p->object;
    drag_y_ = y;
  } else if (entry_focused()) {
    release_entry();
  }
  if (dragging_ || (p != nullptr && p->visual == Visual::Entry)) panning_.reset();
}

void UiSession::pointer_released(float x, float y) {
  pointer_moved(x, y);
  mouse_down_ = false;
  const auto pressed = std::exchange(pressed_, std::nullopt);
  dragging_.reset();
  panning_.reset();
  panned_ = false;
  full_ = true;
  settle_ = kSettleFrames;
  // A tap is a press and a release on the same thing, as a finger lifts on a phone.
  if (pressed && pressed == hovered_) activate(*pressed);
}

void UiSession::pointer_left() {
  mouse_x_ = mouse_y_ = -1e9f;
  if (hovered_) full_ = true;
  hovered_.reset();
}

void UiSession::wheel(float steps) {
  if (dialog_.is_open()) return;
  const float lx = view_.logical_x(mouse_x_), ly = view_.logical_y(mouse_y_);
  const auto t = target_at(lx, ly);
  const Placed* under = t ? layout_.find(*t) : nullptr;
  if (under == nullptr || under->visual != Visual::Document) {
    // Over anything else, the panel that scrolls it moves.
    if (const Placed* s = layout_.scroller_at(lx, ly)) scroll_panel(s->object, -steps * 48);
    return;
  }
  if (!t || PurchaseDialog::owns(*t)) return;
  const Placed* p = layout_.find(*t);
  if (p != nullptr && p->visual == Visual::Document) {
    painter_.scroll(*t) -= steps * 48;
    full_ = true;
  }
}

void UiSession::scroll_panel(std::uint32_t panel, float by) {
  scroll_[panel] += by;
  layout_stale_ = true;
  full_ = true;
}

void UiSession::show_focused() {
  const auto current = focus_.current();
  if (!current || PurchaseDialog::owns(*current)) return;
  const Placed* p = layout_.find(*current);
  if (p == nullptr) return;
  const auto offset = layout_.offset_showing(*p);
  if (!offset) return;
  scroll_[layout_.items[p->scroller].object] = *offset;
  relayout();
}

void UiSession::activate(std::uint32_t id) {
  full_ = true;
  if (PurchaseDialog::owns(id)) {
    dialog_.activate(id);
    dialog_.lay_out(screen_, fonts_);
    refresh_focus_order();
    return;
  }
  const Placed* p = layout_.find(id);
  if (p == nullptr) return;
  if (p->visual == Visual::Button || p->visual == Visual::PurchaseButton) post_person_tap(runtime_, id);
  if (p->visual == Visual::Entry) activate_entry_ = id;
}

void UiSession::key_down(Key key) {
  full_ = true;
  switch (key) {
    case Key::Back:
      // The back key dismisses the store's dialog (as a cancel, or its outcome once shown).
      // In an entry it only ends the edit, as a phone's back key first closes the keyboard;
      // what was typed stays (each change already reached the app). Otherwise it is the
      // device's back key.
      if (dialog_.is_open()) {
        dialog_.cancel();
        dialog_.lay_out(screen_, fonts_);
        refresh_focus_order();
        return;
      }
      if (entry_focused()) {
        release_entry();
        return;
      }
      keys_.key_down(platform::kBackKeyCode);
      return;
    case Key::Tab:
    case Key::BackTab: {
      if (key == Key::Tab) focus_.next();
      else focus_.previous();
      show_focused();
      const auto current = focus_.current();
      const Placed* p = current && !PurchaseDialog::owns(*current) ? layout_.find(*current) : nullptr;
      if (p != nullptr && p->visual == Visual::Entry) {
        activate_entry_ = *current;
        want_entry(*current);
      } else if (entry_focused()) {
        release_entry();
      }
      settle_ = kSettleFrames;
      return;
    }
    case Key::Activate:
      if (!entry_focused() && focus_.current()) activate(*focus_.current());
      return;
    case Key::Submit: {
      const std::optional<std::uint32_t> entry = entry_wanted_ ? entry_wanted_ : painter_.editing();
      if (!entry || !runtime_.scene().alive(*entry)) return;
      const std::string_view enter = style_of(runtime_.scene().at(*entry), "enter");
      if (enter == "next") {
        key_down(Key::Tab);
        return;
      }
      const platform::ObjectRef button = runtime_.scene().find(enter);
      if (enter.empty() || !button || !button.shown()) return;
      // What was typed reached the app with the frame's edits, before this tap.
      release_entry();
      focus_.focus(button.index());
      post_person_tap(runtime_, button.index());
      return;
    }
  }
}

void UiSession::show_notice(Notice notice) {
  const bool was_open = dialog_.is_open();
  dialog_.show_notice(std::move(notice));
  layout_stale_ = true;
  full_ = true;
  if (!was_open) {
    focus_.clear();
    release_entry();
  }
}

void UiSession::want_entry(std::uint32_t id) {
  entry_wanted_ = id;
  wanted_for_ = 0;
  typed_ahead_.clear();
}

void UiSession::release_entry() {
  release_entry_ = true;
  entry_wanted_.reset();
  typed_ahead_.clear();
}

void UiSession::text_input(const char* utf8) {
  fonts_.want(utf8);  // the atlas gains what it lacks before the next frame is drawn
  if (entry_wanted_) {
    typed_ahead_ += utf8;
  } else if (editing()) {
    imgui_input_.push_back({std::nullopt, utf8});
  } else {
    return;
  }
  settle_ = kSettleFrames;
}

void UiSession::editing_key(const KeyChange& change) {
  imgui_input_.push_back({change, {}});
  settle_ = kSettleFrames;
}

// One frame's worth: every change up to the second change of one key, and text only where no
// key changed before it in this frame (ImGui inserts a frame's text before it acts on its keys,
// so "12" typed after Ctrl+A must wait for the frame after the selection).
void UiSession::feed_imgui_input() {
  ImGuiIO& io = ImGui::GetIO();
  std::vector<int> changed;
  bool key_changed = false, text_added = false;
  std::size_t used = 0;
  for (; used < imgui_input_.size(); ++used) {
    const ImGuiInput& in = imgui_input_[used];
    if (!in.key) {
      if (key_changed) break;
      io.AddInputCharactersUTF8(in.text.c_str());
      text_added = true;
      continue;
    }
    const KeyChange& k = *in.key;
    if (k.scancode < 0 || k.scancode >= IM_ARRAYSIZE(io.KeysDown)) continue;
    const bool same = io.KeysDown[k.scancode] == k.down && io.KeyCtrl == k.ctrl && io.KeyShift == k.shift &&
                      io.KeyAlt == k.alt && io.KeySuper == k.super;
    if (same) continue;
    if (text_added || std::find(changed.begin(), changed.end(), k.scancode) != changed.end()) break;
    changed.push_back(k.scancode);
    key_changed = true;
    io.KeysDown[k.scancode] = k.down;
    io.KeyCtrl = k.ctrl;
    io.KeyShift = k.shift;
    io.KeyAlt = k.alt;
    io.KeySuper = k.super;
  }
  imgui_input_.erase(imgui_input_.begin(), imgui_input_.begin() + static_cast<std::ptrdiff_t>(used));
  if (!imgui_input_.empty()) settle_ = kSettleFrames;  // the rest goes in the frames that follow
}

void UiSession::key_up(Key key) {
  if (key == Key::Back) keys_.key_up(platform::kBackKeyCode);
}

// --- frames --------------------------------------------------------------------------------------

void UiSession::before_frame() { runtime_.set_held_keys(keys_.next_frame()); }

Redraw UiSession::after_frame() {
  const Redraw planned = planner_.after_frame(runtime_.scene());
  if (planned == Redraw::Full || full_) want_glyphs();
  if (fonts_.lacks_glyphs()) {
    // A text needs characters the atlas lacks: it is built again with them, at the same scale.
    // Should that fail, the atlas is built as it was, and the text keeps its fallback glyphs.
    fonts_.add_wanted(fonts_in_use(runtime_.scene()));
    fonts_changed_ = true;
    composed_ = false;
    layout_stale_ = true;
    full_ = true;
  }
  if (planned == Redraw::Full || layout_stale_) relayout();
  if (dialog_.is_open() != dialog_was_open_) {
    dialog_was_open_ = dialog_.is_open();
    refresh_focus_order();
    full_ = true;
  }
  if (planned == Redraw::Full || full_ || settle_ > 0) {
    full_ = false;
    return Redraw::Full;
  }
  if (planned == Redraw::Tickers) {
    update_ticker_texts(layout_, runtime_.scene());
    return Redraw::Tickers;
  }
  return Redraw::None;
}

bool UiSession::strip_covered(std::size_t strip) const {
  const Placed& s = layout_.items[strip];
  const Box visible = s.box.intersect(s.clip);
  for (std::size_t i = strip + 1; i < layout_.items.size(); ++i) {
    const Placed& p = layout_.items[i];
    if (p.visual != Visual::Panel && p.visual != Visual::Card) continue;
    const Box covered = p.box.intersect(p.clip);
    if (!p.blocks_input || covered.intersect(visible) != visible) continue;
    const platform::Object& o = runtime_.scene().at(p.object);
    const auto bg = style_color(o, "background");
    if (p.visual == Visual::Card || (bg && bg->a == 255)) return true;
  }
  return false;
}

std::vector<Box> UiSession::dirty_boxes() const {
  // The store's dialog needs no care here: its scrim and card are in the draw data, clipped to
  // the strip like everything else, so the strip is repainted with them on top.
  std::vector<Box> boxes;
  for (std::size_t t : layout_.ticker_texts) {
    const std::size_t strip = layout_.items[t].strip;
    if (strip_covered(strip)) continue;
    const Placed& s = layout_.items[strip];
    const Box px = view_.to_px(s.box.intersect(s.clip));
    const float x0 = std::floor(px.x), y0 = std::floor(px.y);
    Box whole{x0, y0, std::ceil(px.right()) - x0, std::ceil(px.bottom()) - y0};
    // Of the strip, only where the text was and where it is now change: the rest is the strip's
    // background, and painting it again for every step cost most of a strip redraw.
    if (const auto change = painter_.ticker_change(layout_.items[t], view_, whole)) whole = *change;
    if (!whole.empty() && std::find(boxes.begin(), boxes.end(), whole) == boxes.end()) boxes.push_back(whole);
  }
  return boxes;
}

ImDrawData* UiSession::compose(float dt) {
  ImGui::SetCurrentContext(imgui_);
  if (layout_stale_) relayout();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {static_cast<float>(view_.pixel_w), static_cast<float>(view_.pixel_h)};
  io.DisplayFramebufferScale = {1, 1};
  io.DeltaTime = std::max(dt, 1e-4f);
  // ImGui only handles text entry: it sees the pointer over an entry or while one is edited,
  // so that a click elsewhere ends the edit and nothing under a panel or dialog reacts.
  bool pointer_for_imgui = painter_.editing().has_value();
  if (hovered_ && !PurchaseDialog::owns(*hovered_)) {
    const Placed* p = layout_.find(*hovered_);
    pointer_for_imgui = pointer_for_imgui || (p != nullptr && p->visual == Visual::Entry);
  }
  io.MousePos = pointer_for_imgui ? ImVec2(mouse_x_, mouse_y_) : ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseDown[0] = mouse_down_ || mouse_clicked_;
  mouse_clicked_ = false;
  io.MouseWheel = 0;
  if (entry_wanted_) {
    // An entry reads no text in the frame it takes the keyboard; from the next one on it does.
    if (painter_.editing() == entry_wanted_) {
      io.AddInputCharactersUTF8(typed_ahead_.c_str());
      typed_ahead_.clear();
      entry_wanted_.reset();
      settle_ = kSettleFrames;
    } else if (++wanted_for_ > kSettleFrames + 2) {
      entry_wanted_.reset();  // it never took the keyboard (hidden meanwhile, say)
      typed_ahead_.clear();
    }
  }
  feed_imgui_input();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##screen", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  draw::fill(dl, {0, 0, io.DisplaySize.x, io.DisplaySize.y}, palette::kBackdrop);
  PaintState state;
  state.hovered = hovered_;
  state.pressed = pressed_;
  state.focused = focus_.current();
  state.focus_visible = focus_.visible();
  state.activate_entry = std::exchange(activate_entry_, std::nullopt);
  state.release_entry = std::exchange(release_entry_, false);
  painter_.paint(runtime_.scene(), layout_, view_, state);
  dialog_.paint(dl, view_, fonts_, hovered_, pressed_, focus_.current(), focus_.visible());
  ImGui::End();
  ImGui::Render();
  for (platform::TextEditEvent& edit : painter_.take_edits()) runtime_.post(std::move(edit));
  if (settle_ > 0) --settle_;
  composed_ = true;
  return ImGui::GetDrawData();
}

ImDrawData* UiSession::moved_tickers() {
  // Only a frame whose one change is the tickers' places comes here (after_frame() said so),
  // and a new atlas or display always builds a frame first.
  if (!composed_) return nullptr;
  ImGui::SetCurrentContext(imgui_);
  if (!painter_.move_tickers(layout_, view_)) return nullptr;
  return ImGui::GetDrawData();
}

}  // namespace shell::window
