/*
 * Implements the base component: short cuts converted between key codes and text, the ownership
 * tree with lookup and teardown, property setters, and the input path. Each setter here notifies
 * the attached view only when the stored value really changes, and nothing happens without a view.
 * A key press goes from a component up through the popup menus on its owner chain and then a main
 * menu, before key-preview handlers, its own handler and the form's default handling. Destruction
 * detaches the view, destroys the children newest first, then clears this component from every
 * pointer that surviving trees hold.
 */
#include "platform/Component.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Menus.h"

namespace platform {

// Converts a 96-dpi pixel height to points, rounding to the nearest (the +48 is half of 96): -11
// gives (792 + 48) / 96 = 8. A height of 0 gives 0, which is raised to 1.
void FontInfo::SetPixelHeight(int height) {
  int h = std::abs(height);
  Size = (h * 72 + 48) / 96;
  if (Size < 1) Size = 1;
}

// --- short cuts ---

namespace {

struct KeyName {
  int key;
  const char* name;
};

// Read both ways: KeyText maps codes to names and TextKey maps names to codes, and the first match
// wins.
constexpr KeyName kKeyNames[] = {
    {Key::Back, "Backspace"}, {Key::Tab, "Tab"},     {Key::Enter, "Enter"},
    {Key::Escape, "Esc"},     {Key::Space, "Space"}, {Key::PageUp, "PgUp"},
    {Key::PageDown, "PgDown"}, {Key::End, "End"},    {Key::Home, "Home"},
    {Key::Left, "Left"},      {Key::Up, "Up"},       {Key::Right, "Right"},
    {Key::Down, "Down"},      {Key::Insert, "Ins"},  {Key::Delete, "Del"},
};

// Falls back to "F" plus a number for function keys (115 gives "F4") and to the character itself
// for letters and digits. Any other key gives "", so ShortCutToText writes nothing for it.
std::string KeyText(int key) {
  for (const auto& k : kKeyNames)
    if (k.key == key) return k.name;
  if (key >= Key::F1 && key <= Key::F12) return "F" + std::to_string(key - Key::F1 + 1);
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  return {};
}

// Upper-cases only ASCII a-z; every other byte must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Tries table names, then the long aliases, then one letter or digit (upper-cased), then F plus
// digits in 1..12. "f10" gives F1 + 9 = 121, while "F0", "F13" and "F1x" give 0. A lone "F" is
// taken earlier as the letter key 'F'.
int TextKey(std::string_view t) {
  for (const auto& k : kKeyNames)
    if (EqualNoCase(t, k.name)) return k.key;
  if (EqualNoCase(t, "Escape")) return Key::Escape;
  if (EqualNoCase(t, "Return")) return Key::Enter;
  if (EqualNoCase(t, "Delete")) return Key::Delete;
  if (EqualNoCase(t, "Insert")) return Key::Insert;
  if (t.size() == 1) {
    char c = t[0];
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  if (t.size() >= 2 && (t[0] == 'F' || t[0] == 'f')) {
    int n = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
      if (t[i] < '0' || t[i] > '9') return 0;
      n = n * 10 + (t[i] - '0');
    }
    if (n >= 1 && n <= 12) return Key::F1 + n - 1;
  }
  return 0;
}

}  // namespace

// Only the low byte of the key is kept. Example: 'S' (83) with ssCtrl|ssShift gives 83 | 0x4000 |
// 0x2000 = 0x6053.
ShortCutValue ShortCut(int key, ShiftState shift) {
  int v = key & 0xFF;
  if (shift & ssShift) v |= scShift;
  if (shift & ssCtrl) v |= scCtrl;
  if (shift & ssAlt) v |= scAlt;
  return v;
}

// Modifiers are always written in the order Ctrl, Alt, Shift. A key without a name gives "" even
// when modifiers are set, and so does 0.
std::string ShortCutToText(ShortCutValue sc) {
  std::string key = KeyText(sc & 0xFF);
  if (key.empty()) return {};
  std::string out;
  if (sc & scCtrl) out += "Ctrl+";
  if (sc & scAlt) out += "Alt+";
  if (sc & scShift) out += "Shift+";
  return out + key;
}

// Strips "Modifier+" prefixes one at a time. "ctrl+shift+f1" gives 0x6000 | 112 = 0x6070. An
// unknown modifier gives 0, and a repeated one is harmless.
ShortCutValue TextToShortCut(std::string_view text) {
  int mods = 0;
  for (;;) {
    std::size_t plus = text.find('+');
    // A '+' that ends the text stops the loop, so "Ctrl++" leaves "+" for TextKey, which gives 0.
    if (plus == std::string_view::npos || plus + 1 >= text.size()) break;
    std::string_view m = text.substr(0, plus);
    if (EqualNoCase(m, "Ctrl")) mods |= scCtrl;
    else if (EqualNoCase(m, "Alt")) mods |= scAlt;
    else if (EqualNoCase(m, "Shift")) mods |= scShift;
    else return 0;
    text.remove_prefix(plus + 1);
  }
  int key = TextKey(text);
  // A text that names no key gives 0 whatever modifiers it had.
  return key ? (key | mods) : 0;
}

// --- View ---

void View::CellChanged(Component& component, int, int) { Changed(component, Property::Cells); }
// Both are no-ops by default, so a view only overrides them when it needs them.
void View::Requested(Component&, Request, int, int) {}
void View::Detached(Component&) {}

// --- Component ---

Component::Component(Component* owner, std::string name) : owner_(owner), name_(std::move(name)) {}

Component::~Component() {
  // The view is told first and then dropped, so any NotifyChanged on this component during the
  // rest of the teardown reaches no view.
  if (view_) view_->Detached(*this);
  view_ = nullptr;
  // Children go first, newest first, while this object is still whole enough to be their owner.
  while (!children_.empty()) {
    // Each child is taken out of the list before it is destroyed. Its destructor walks the tree
    // back through this component and must not meet itself in children_.
    std::unique_ptr<Component> last = std::move(children_.back());
    children_.pop_back();
    last.reset();
  }
  // Nothing that lives on may keep a pointer to this component: walk the tree this one hung in
  // (it is already out of its owner's list) and the trees of every form.
  std::vector<Component*> roots;
  // Climbs to the top of the owner chain and records each root once. This component is skipped
  // when it is itself a root.
  auto addRoot = [&](Component* c) {
    while (c->owner_) c = c->owner_;
    if (c != this && std::find(roots.begin(), roots.end(), c) == roots.end()) roots.push_back(c);
  };
  if (owner_) addRoot(owner_);
  for (Form* f : Screen::Forms()) addRoot(f);
  // Every component in every surviving tree gets Forget(this), so no stale popup menu pointer (or
  // subclass pointer) is left behind.
  for (Component* r : roots) r->ForgetInTree(this);
}

void Component::ForgetInTree(const Component* dying) {
  Forget(dying);
  for (const auto& c : children_) c->ForgetInTree(dying);
}

// The base class only holds a popup menu pointer; subclasses that keep other pointers override
// this.
void Component::Forget(const Component* dying) {
  if (popup_menu_ == dying) popup_menu_ = nullptr;
}

void Component::SetName(std::string name) {
  // Like every setter here, it returns early on an unchanged value so the view hears no change.
  if (name == name_) return;
  name_ = std::move(name);
  NotifyChanged(Property::Name);
}

void Component::SetTag(int tag) {
  if (tag == tag_) return;
  tag_ = tag;
  NotifyChanged(Property::Tag);
}

Component* Component::Components(int index) const {
  // Out-of-range indexes give nullptr instead of indexing the vector.
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[std::size_t(index)].get();
}

// Direct children are checked before any grandchild. So a child named "X" wins over a deeper "X",
// and deeper matches are found in creation order.
Component* Component::FindComponent(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  for (const auto& c : children_)
    if (Component* found = c->FindComponent(name)) return found;
  return nullptr;
}

void Component::ForEachDescendant(const std::function<void(Component&)>& fn) const {
  // Pre-order: each child is visited before its own descendants.
  for (const auto& c : children_) {
    fn(*c);
    c->ForEachDescendant(fn);
  }
}

Form* Component::ParentForm() const {
  // Starts at this component, so a form finds itself.
  for (const Component* c = this; c; c = c->owner_)
    if (auto* f = dynamic_cast<const Form*>(c)) return const_cast<Form*>(f);
  return nullptr;
}

void Component::DestroyChild(Component* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const std::unique_ptr<Component>& p) { return p.get() == child; });
  // A pointer that is not a direct child is ignored, and no change is reported.
  if (it == children_.end()) return;
  // Erased from the list before it is destroyed, for the same reason as in the destructor.
  std::unique_ptr<Component> doomed = std::move(*it);
  children_.erase(it);
  doomed.reset();
  NotifyChanged(Property::Children);
}

Component* Component::Adopt(std::unique_ptr<Component> child) {
  Component* raw = child.get();
  // A null child gives nullptr and no notification.
  if (!raw) return nullptr;
  // The owner is set here, whatever owner the child was constructed with.
  raw->owner_ = this;
  children_.push_back(std::move(child));
  NotifyChanged(Property::Children);
  return raw;
}

void Component::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = std::string(text);
  NotifyChanged(Property::Text);
}

void Component::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  NotifyChanged(Property::Visible);
}

bool Component::Showing() const {
  for (const Component* c = this; c; c = c->owner_)
    if (!c->visible_) return false;
  return true;
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  NotifyChanged(Property::Enabled);
}

bool Component::EnabledChain() const {
  for (const Component* c = this; c; c = c->owner_)
    if (!c->enabled_) return false;
  return true;
}

void Component::SetHint(std::string_view hint) {
  if (hint == hint_) return;
  hint_ = std::string(hint);
  NotifyChanged(Property::Hint);
}

// The hint flag and the hint text both report Property::Hint, so a view rereads both.
void Component::SetShowHint(bool show) {
  if (show == show_hint_) return;
  show_hint_ = show;
  NotifyChanged(Property::Hint);
}

void Component::SetBounds(int left, int top, int width, int height) {
  // Negative sizes are clamped before the comparison, so SetWidth(-5) on a width of 0 is no
  // change.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  NotifyChanged(Property::Bounds);
}

// Sets the size without notifying the view, since the size came from the view, and leaves the
// position alone. Only OnResize fires.
void Component::UserResize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (OnResize) OnResize(this);
}

void Component::SetAlign(Align align) {
  if (align == align_) return;
  align_ = align;
  NotifyChanged(Property::Align);
}

void Component::SetAnchors(AnchorSet anchors) {
  if (anchors == anchors_) return;
  anchors_ = anchors;
  NotifyChanged(Property::Anchors);
}

void Component::SetFont(const FontInfo& font) {
  if (font == font_) return;
  font_ = font;
  NotifyChanged(Property::Font);
}

void Component::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  NotifyChanged(Property::Color);
}

// The menu is not owned. Forget clears this pointer when the menu is destroyed.
void Component::SetPopupMenu(PopupMenu* menu) {
  if (menu == popup_menu_) return;
  popup_menu_ = menu;
  NotifyChanged(Property::PopupMenu);
}

void Component::SetFocus() {
  // A form is never made its own active control. The request still goes to the view either way.
  if (Form* f = ParentForm(); f && f != this) f->SetActiveControl(this);
  SendRequest(Request::SetFocus);
}

bool Component::Focused() const {
  Form* f = ParentForm();
  return f && f->ActiveControl() == this;
}

bool Component::CanFocus() const { return Showing() && EnabledChain(); }

void Component::Click() {
  if (OnClick) OnClick(this);
}

// Enabled and visible are checked up to, but not including, the form; then only the form's Enabled
// flag is checked. A button on a disabled panel returns false without firing OnClick.
bool Component::UserClick() {
  Form* form = ParentForm();
  for (const Component* c = this; c && c != form; c = c->owner_)
    if (!c->enabled_ || !c->visible_) return false;
  if (form && !form->Enabled()) return false;
  Click();
  return true;
}

void Component::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

MenuItem* Component::ShortCutItem(int key, ShiftState shift) const {
  if (key == 0) return nullptr;
  Form* form = ParentForm();
  // Popup menus of this component and its owners, then the form's main menu.
  const ShortCutValue sc = ShortCut(key, shift);
  // Popup menus are searched from this component up to and including its form, never above it.
  for (const Component* c = this; c; c = c->owner_) {
    if (c->popup_menu_)
      if (MenuItem* item = c->popup_menu_->FindShortCut(sc)) return item;
    if (c == form) break;
  }
  // A child window of a frame has no main menu of its own and takes the frame's.
  Form* menuForm = form;
  // An MDI child that has no menu of its own uses the main form's menu.
  if (form && !form->Menu() && form->GetFormStyle() == FormStyle::MDIChild) menuForm = Screen::MainForm();
  return menuForm && menuForm->Menu() ? menuForm->Menu()->FindShortCut(sc) : nullptr;
}

int Component::KeyDown(int key, ShiftState shift) {
  if (key == 0) return 0;
  Form* form = ParentForm();
  if (MenuItem* item = ShortCutItem(key, shift)) {
    // A disabled command's key does nothing, as its item does.
    if (item->EnabledChain()) item->Click();
    return 0;
  }
  // The preview runs only for controls on the form. When the form itself gets the key, its
  // OnKeyDown runs once, as its own handler.
  if (form && form != this && form->KeyPreview() && form->OnKeyDown) {
    form->OnKeyDown(form, key, shift);
    // Handlers get key by reference; setting it to 0 stops the chain here.
    if (key == 0) return 0;
  }
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
    if (key == 0) return 0;
  }
  key = DefaultKeyDown(key, shift);
  if (key == 0) return 0;
  if (form && form != this) {
    // Enter and Escape reach the form's default and cancel buttons (not from a memo, where
    // Enter is a line end; a focused button takes Enter itself).
    if (key == Key::Enter && dynamic_cast<Memo*>(this)) return key;
    if (key == Key::Enter && dynamic_cast<Button*>(this)) {
      Click();
      return 0;
    }
    // Only keys left unconsumed by every earlier step reach the form's default handling.
    key = form->DefaultKeyDown(key, shift);
  }
  return key;
}

void Component::KeyUp(int key, ShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

// Short cuts are not checked here. The form's preview handler runs first, then this component's
// handler; either may change the character or drop it (0).
char Component::KeyPress(char key) {
  Form* form = ParentForm();
  if (form && form != this && form->KeyPreview() && form->OnKeyPress) {
    form->OnKeyPress(form, key);
    if (key == 0) return 0;
  }
  if (OnKeyPress) OnKeyPress(this, key);
  return key;
}

void Component::MouseDown(MouseButton button, ShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void Component::MouseUp(MouseButton button, ShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void Component::MouseMove(ShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void Component::ContextPopup(int x, int y) {
  if (!popup_menu_ || !popup_menu_->AutoPopup()) return;
  // The popup component is set before Popup, so OnPopup handlers can read which component was
  // clicked.
  popup_menu_->SetPopupComponent(this);
  popup_menu_->Popup(x, y);
}

void Component::Enter() {
  // Made the active control before OnEnter fires, so the handler already sees Focused() as true.
  if (Form* f = ParentForm(); f && f != this) f->SetActiveControl(this);
  if (OnEnter) OnEnter(this);
}

void Component::Exit() {
  if (OnExit) OnExit(this);
}

void Component::NotifyChanged(Property what) {
  if (view_) view_->Changed(*this, what);
}

void Component::SendRequest(Request what, int x, int y) {
  if (view_) view_->Requested(*this, what, x, y);
}

}  // namespace platform
