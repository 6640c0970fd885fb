// Views of the simple controls: buttons, check boxes, radio buttons and groups, edits, memos,
// labels, combo and list boxes, status bars, page controls, up-downs, containers, splitters,
// paint and image boxes, scroll and track bars, tool bars.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "gui/ViewBase.h"
#include "platform/Canvas.h"

namespace gui {

using namespace platform;

namespace {

// Every result is vertically centred. Right and Center map across, and any other value, Left
// included, falls to left alignment.
Qt::Alignment ToQtAlign(TextAlign a) {
  switch (a) {
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// A component's MaxLength (0: no limit) as a line edit's, whose own default is 32767.
int QtMaxLength(int maxLength) { return maxLength > 0 ? maxLength : 32767; }

// Both the Window and the Base roles take the colour, so plain frames and text areas (edits,
// lists, memos) are painted alike. A call whose colour equals normal returns before touching
// anything, so it leaves whatever palette an earlier call set.
void SetBackground(QWidget* w, TColor c, TColor normal) {
  if (c == normal) return;
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ToQColor(c));
  pal.setColor(QPalette::Base, ToQColor(c));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// --- buttons ---

class ButtonView : public ViewBase {
 public:
  // setAutoDefault(false) keeps Qt from promoting a focused push button to the dialog's default.
  // The default look comes only from the component's Default() in Apply.
  ButtonView(Button& b, QWidget* parent) : ViewBase(b, new QPushButton(parent)) {
    auto* w = static_cast<QPushButton*>(widget_.data());
    w->setAutoDefault(false);
    FilterInput(w);
    // A click reaches the component only while it still exists and the handler is not inside a
    // sync from the component.
    QObject::connect(w, &QPushButton::clicked, this, [this] {
      if (comp_ && !syncing_) comp_->UserClick();
    });
  }

 protected:
  void ApplyText() override { static_cast<QPushButton*>(widget_.data())->setText(ToQt(comp_->Caption())); }
  // Style and Other both refresh the default flag and the picture. Only a BitBtn that has a glyph
  // gets an icon; a plain Button's icon is left as it is.
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Style || what == Property::Other) {
      auto* b = static_cast<Button*>(comp_);
      static_cast<QPushButton*>(widget_.data())->setDefault(b->Default());  // drawn as the default
      if (auto* bb = dynamic_cast<BitBtn*>(b); bb && bb->Glyph())
        static_cast<QPushButton*>(widget_.data())->setIcon(QPixmap::fromImage(ToQImage(*bb->Glyph())));
    }
  }
};

// A speed button is shown as a tool button. It is checkable only with a GroupIndex above 0, and
// then mirrors the component's Down state.
class SpeedButtonView : public ViewBase {
 public:
  SpeedButtonView(SpeedButton& b, QWidget* parent) : ViewBase(b, new QToolButton(parent)) {
    auto* w = static_cast<QToolButton*>(widget_.data());
    FilterInput(w);
    // After UserClick the widget is synced again, because the component decides the Down state.
    // comp_ is tested again since the click may have cleared it.
    QObject::connect(w, &QToolButton::clicked, this, [this] {
      if (!comp_ || syncing_) return;
      comp_->UserClick();
      if (comp_) Sync();
    });
  }

 protected:
  void Sync() {
    auto* b = static_cast<SpeedButton*>(comp_);
    auto* w = static_cast<QToolButton*>(widget_.data());
    SyncGuard guard(*this);
    // Checkable and checked are set together from the component, so Qt's own toggling on click is
    // overwritten by the component's Down.
    w->setCheckable(b->GroupIndex() > 0);
    w->setChecked(b->Down());
    w->setAutoRaise(b->Flat());
  }
  void ApplyText() override { static_cast<QToolButton*>(widget_.data())->setText(ToQt(comp_->Caption())); }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Down || what == Property::Style) Sync();
  }
};

// The desktop theme's standard icon for a tool button's caption (a null icon when the theme has
// none, or no name fits).
QIcon ThemeIconFor(std::string_view caption) {
  // The key is the caption lower-cased in ASCII, with every '&' dropped, trailing dots and blanks
  // cut and leading blanks cut. For example, "&Save As..." becomes "save as".
  std::string key;
  for (char c : caption) {
    if (c == '&') continue;
    key += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
  while (!key.empty() && key.front() == ' ') key.erase(key.begin());
  // Only exact matches count: "save all" or "open file" find nothing, and "del" and "delete" both
  // name the delete icon.
  static const struct { const char* caption; const char* icon; } kNames[] = {
      {"open", "document-open"},       {"save", "document-save"},     {"save as", "document-save-as"},
      {"new", "document-new"},         {"print", "document-print"},   {"copy", "edit-copy"},
      {"paste", "edit-paste"},         {"cut", "edit-cut"},           {"delete", "edit-delete"},
      {"del", "edit-delete"},          {"delete all", "edit-clear"},  {"help", "help-contents"},
      {"exit", "application-exit"},    {"close", "window-close"},     {"search", "edit-find"},
      {"find", "edit-find"},           {"first", "go-first"},         {"last", "go-last"},
      {"previous", "go-previous"},     {"next", "go-next"},           {"add", "list-add"},
      {"update", "view-refresh"},      {"refresh", "view-refresh"},   {"font", "preferences-desktop-font"},
      {"messages", "dialog-information"}, {"undo", "edit-undo"},      {"redo", "edit-redo"},
  };
  // The first equal entry decides. The theme may still have no icon of that name, so the caller
  // has to test the result for null.
  for (const auto& n : kNames)
    if (key == n.caption) return QIcon::fromTheme(QString::fromLatin1(n.icon));
  return QIcon();
}

// Lays out the buttons of the tool bar that view shows (nothing for any other view).
void ArrangeToolBar(ViewBase* view);

// A tool button on a ToolBar or CoolBar. Its look follows the owning bar (flat, images, captions)
// and its own Style: separator, check or drop-down.
class ToolButtonView : public ViewBase {
 public:
  ToolButtonView(ToolButton& b, QWidget* parent) : ViewBase(b, new QToolButton(parent)) {
    auto* w = static_cast<QToolButton*>(widget_.data());
    w->setAutoRaise(true);
    FilterInput(w);
    QObject::connect(w, &QToolButton::clicked, this, [this] {
      if (!comp_ || syncing_) return;
      comp_->UserClick();
      if (comp_) Sync();
    });
  }

 protected:
  // On a DropDown button, a press in the rightmost 14 pixels opens the drop-down. The press is
  // consumed, so no click follows. On a 40-pixel-wide button, x from 26 upward counts as the arrow
  // part.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* b = static_cast<ToolButton*>(comp_);
    if (b && event->type() == QEvent::MouseButtonPress && b->Style() == ToolButtonStyle::DropDown) {
      auto* me = static_cast<QMouseEvent*>(event);
      auto* w = static_cast<QToolButton*>(widget_.data());
      if (me->position().x() >= w->width() - 14) {  // the arrow part
        b->UserDropDown();
        return true;
      }
    }
    return ViewBase::eventFilter(watched, event);
  }
  void Sync() {
    auto* b = static_cast<ToolButton*>(comp_);
    auto* w = static_cast<QToolButton*>(widget_.data());
    SyncGuard guard(*this);
    // Separators and dividers are disabled widgets with no text, whatever the component's Enabled
    // says.
    bool sep = b->Style() == ToolButtonStyle::Separator || b->Style() == ToolButtonStyle::Divider;
    w->setEnabled(!sep && b->Enabled());
    w->setCheckable(b->Style() == ToolButtonStyle::Check);
    w->setChecked(b->Down());
    // setDown gives the pressed look only to non-Check styles, which are not checkable. A Check
    // button shows Down through setChecked instead.
    w->setDown(b->Down() && b->Style() != ToolButtonStyle::Check);
    // MenuButtonPopup splits the widget into a main part and an arrow part; other styles keep the
    // ordinary delayed popup.
    w->setPopupMode(b->Style() == ToolButtonStyle::DropDown ? QToolButton::MenuButtonPopup
                                                            : QToolButton::DelayedPopup);
    auto* bar = dynamic_cast<ToolBar*>(b->Owner());
    // A button with no ToolBar owner is always flat; on a bar it follows the bar's Flat.
    w->setAutoRaise(!bar || bar->Flat());
    ImageList* images = bar ? bar->Images() : nullptr;
    const bool captions = !bar || bar->ShowCaptions();
    // A null icon leaves the icon size at 16 by 16, the size the initials picture below is made
    // for. Otherwise the size is the image list's.
    QIcon icon = IconOf(images, b->ImageIndex());
    if (icon.isNull()) {
      w->setIconSize(QSize(16, 16));
    } else {
      w->setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
    }
    // A button that shows no caption shows a picture: the theme's icon for it, else its
    // caption's initials (a button without a caption goes by its hint).
    const std::string label = b->Caption().empty() ? b->Hint() : b->Caption();
    // A substitute picture is made only when captions are hidden. The theme icon comes first, then
    // a 16-pixel picture of the label's initials, so that no button is left blank.
    if (icon.isNull() && !captions && !sep) {
      icon = ThemeIconFor(label);
      if (icon.isNull()) icon = QIcon(QPixmap::fromImage(ToQImage(CaptionInitialsPicture(label, 16))));
    }
    w->setIcon(icon);
    // Captions off gives icon only. Captions on without an icon gives text only. Captions on with
    // an icon puts the text under the icon.
    w->setToolButtonStyle(!captions ? Qt::ToolButtonIconOnly
                          : icon.isNull() ? Qt::ToolButtonTextOnly
                                          : Qt::ToolButtonTextUnderIcon);
    w->setText(sep ? QString() : ToQt(b->Caption()));
    // Without its caption on the button, the caption is the tip (unless a hint shows).
    if (!captions && !sep && w->toolTip().isEmpty()) w->setToolTip(StripMnemonic(label));
  }
  void ApplyText() override { Sync(); }
  // Each of these properties changes the icon, the check state or the caption layout, so all of
  // them go through the full Sync.
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Down || what == Property::Style || what == Property::ImageIndex ||
        what == Property::Enabled || what == Property::ShowCaptions)
      Sync();
    // A button shown or hidden takes or gives back its room on the bar.
    if (what == Property::Visible) ArrangeToolBar(ParentView());
  }

 public:
  // Public, so that the bar's view can make its buttons redraw after a bar-wide change, before it
  // lays them out again.
  void Refresh() { Sync(); }
};

// A row of tool buttons laid out from the left in their order. The buttons that do not fit the
// bar's width give way to an overflow button at its right end, whose menu holds them, so that
// every command stays within reach (as Qt's own tool bars do it).
class ToolBarView : public ViewBase {
 public:
  // The plain frame holds the child widgets, and ArrangeButtons places them by hand; no Qt layout
  // is used.
  ToolBarView(Component& c, QWidget* parent) : ViewBase(c, new QFrame(parent)) {
    FilterInput(widget_);
  }
  QWidget* Container() const override { return widget_; }
  // The first arrangement happens once all children have views, since children without a view take
  // no place.
  void ChildrenBound() override { ArrangeButtons(); }
  // A call that comes while an arrangement is running returns at once, so the SetBounds and
  // SetHeight calls below cannot start it again.
  void ArrangeButtons() {
    if (arranging_ || !comp_) return;
    arranging_ = true;
    auto* bar = dynamic_cast<ToolBar*>(comp_);
    const LayoutScale sc = Scale();
    // The first arrangement records the bar's designed height. It is the lower bound for every
    // height the bar is given later.
    if (designed_height_ < 0) designed_height_ = comp_->Height();
    // Each button's size: the bar's button size, or what its caption and picture need.
    struct Place { Component* c; int w; };
    std::vector<Place> places;
    // A tool bar's row is as high as its buttons; a cool bar's as its bars.
    int rowHeight = bar ? bar->ButtonHeight() : 0;
    for (const auto& child : comp_->Children()) {
      Component* c = child.get();
      // Hidden children and children without a view take no place and are neither placed nor moved
      // to the overflow menu.
      if (!c->Visible() || !ViewOf(c)) continue;
      // A child without a width of its own gets the bar's ButtonWidth. Off a ToolBar (a CoolBar)
      // it gets 23.
      int w = c->Width() > 0 ? c->Width() : (bar ? bar->ButtonWidth() : 23);
      int h = bar ? bar->ButtonHeight() : c->Height();
      if (!bar) rowHeight = std::max(rowHeight, h);
      if (auto* tb = dynamic_cast<ToolButton*>(c)) {
        QWidget* bw = ViewOf(c)->Widget();
        auto* qb = qobject_cast<QToolButton*>(bw);
        const bool picture = qb && !qb->icon().isNull();
        // Separators and dividers are always 8 units wide, whatever the bar's button width.
        if (tb->Style() == ToolButtonStyle::Separator || tb->Style() == ToolButtonStyle::Divider) {
          w = 8;
        } else if (bar && bar->ShowCaptions() && qb) {
          // A caption is shown whole: the button is as wide and high as it needs; the bar's
          // button width is for buttons with a picture.
          const QSize hint = qb->sizeHint();
          // With ButtonWidth 23, a pictured button whose caption needs 40 units is 40 wide. A
          // caption-only button that needs 15 is 15 wide, since it does not get the minimum of 23.
          w = std::max(picture ? bar->ButtonWidth() : 0, sc.CeilX(hint.width()));
          h = std::max(h, sc.CeilY(hint.height()));
        } else if (bar) {
          w = bar->ButtonWidth();
        }
        // Only tool buttons can raise the row height above the bar's ButtonHeight, through their
        // caption's size hint.
        rowHeight = std::max(rowHeight, h);
      }
      places.push_back({c, w});
    }
    const int width = comp_->Width();
    int total = 0;
    for (const Place& p : places) total += p.w;
    // Too many buttons for the bar: the last ones go into the overflow menu.
    const bool overflow = bar && total > width && !places.empty();
    int room = width;
    if (overflow) {
      QToolButton* more = MoreButton();
      // The overflow button's width is kept free at the right. A bar narrower than that button
      // leaves room 0, so every child goes to the menu.
      room = std::max(0, width - sc.CeilX(more->sizeHint().width()));
    }
    overflowed_.clear();
    int x = 0;
    for (const Place& p : places) {
      QWidget* w = ViewOf(p.c)->Widget();
      // x grows by every width, not just the visible ones, so once one child fails to fit, every
      // later one fails too. With room 60 and widths 23, 23, 23: x is 0, then 23, then 46, and 46
      // + 23 = 69 > 60, so the third overflows.
      const bool fits = !overflow || x + p.w <= room;
      if (!fits) overflowed_.push_back(p.c);
      // Overflowed children still get bounds at their running x; they are only hidden. A CoolBar's
      // children keep their own heights.
      p.c->SetBounds(x, 0, p.w, bar ? rowHeight : p.c->Height());
      // Visibility is changed only when it differs, which avoids needless show and hide events and
      // layout requests.
      if (w && w->isHidden() == fits) w->setVisible(fits);
      x += p.w;
    }
    if (more_) {
      if (overflow) {
        // The overflow button covers from room to the right edge in designed units. Its pixel
        // rectangle is then anchored to the widget's actual right edge, so rounding cannot leave a
        // gap there.
        const QRect r = sc.Rect(room, 0, width - room, rowHeight);
        more_->setGeometry(QRect(widget_->width() - r.width(), r.top(), r.width(), r.height()));
        more_->raise();
      }
      // The overflow button is shown only while something overflows. It stays created once made.
      if (more_->isHidden() == overflow) more_->setVisible(overflow);
    }
    // The bar is as high as its row needs (never lower than designed).
    const int need = places.empty() ? designed_height_ : rowHeight + 2;
    const int height = std::max(designed_height_, need);
    if (comp_->Height() != height) comp_->SetHeight(height);
    arranging_ = false;
  }

 protected:
  // The overflow button is made once, on the first overflow. Its menu is refilled each time it is
  // about to show, so it follows the current overflowed_ list and the buttons' current states.
  QToolButton* MoreButton() {
    if (more_) return more_;
    more_ = new QToolButton(widget_);
    more_->setObjectName(QStringLiteral("ToolBarOverflow"));
    more_->setAutoRaise(true);
    more_->setText(QString(QChar(0x00BB)));
    more_->setToolTip(QStringLiteral("More buttons"));
    more_->setPopupMode(QToolButton::InstantPopup);
    // The menu arrow Qt draws on an instant-popup button is suppressed; the "»" text alone marks
    // the button.
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* menu = new QMenu(more_);
    more_->setMenu(menu);
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillOverflowMenu(menu); });
    return more_;
  }
  // The commands of the buttons that have no room, in their order.
  void FillOverflowMenu(QMenu* menu) {
    // The menu is refilled from scratch, and only overflowed children, in child order, are added.
    menu->clear();
    if (!comp_) return;
    bool pendingSeparator = false;
    for (const auto& child : comp_->Children()) {
      Component* c = child.get();
      if (std::find(overflowed_.begin(), overflowed_.end(), c) == overflowed_.end()) continue;
      // The actions' lambdas keep a guarded pointer, so a trigger after this view is gone does
      // nothing.
      QPointer<ToolBarView> self(this);
      // A pick list on the bar: its items, the chosen one checked.
      if (auto* cb = dynamic_cast<ComboBox*>(c)) {
        // A pick list with no items adds nothing. It also does not flush a pending separator.
        if (cb->Items().Count() == 0) continue;
        if (pendingSeparator) menu->addSeparator();
        pendingSeparator = false;
        // The submenu's title is the hint, else the current text, else the component's name.
        const std::string title = !cb->Hint().empty() ? cb->Hint() : cb->Text();
        QMenu* sub = menu->addMenu(ToQt(title.empty() ? cb->Name() : title));
        sub->setEnabled(cb->Enabled());
        for (int i = 0; i < cb->Items().Count(); ++i) {
          QAction* a = sub->addAction(ToQt(cb->Items()[i]));
          a->setCheckable(true);
          a->setChecked(i == cb->ItemIndex());
          // The lambda checks that the view still exists, that the combo box is still one of the
          // bar's children and that the index is still in range before it selects.
          QObject::connect(a, &QAction::triggered, this, [self, cb, i] {
            if (self && self->Owns(cb) && i < cb->Items().Count()) cb->UserSelect(i);
          });
        }
        continue;
      }
      auto* tb = dynamic_cast<ToolButton*>(c);
      // Only pick lists and tool buttons have a menu form. Other children are skipped silently.
      if (!tb) continue;  // an edit or a label on the bar has no menu form
      if (tb->Style() == ToolButtonStyle::Separator || tb->Style() == ToolButtonStyle::Divider) {
        // A separator only becomes pending, and only when something is already in the menu. So the
        // menu never starts or ends with one, and consecutive separators fold into one.
        pendingSeparator = !menu->isEmpty();
        continue;
      }
      if (pendingSeparator) menu->addSeparator();
      pendingSeparator = false;
      const std::string label = tb->Caption().empty() ? tb->Hint() : tb->Caption();
      auto* qb = qobject_cast<QToolButton*>(ViewOf(c) ? ViewOf(c)->Widget() : nullptr);
      // The menu entry reuses the widget's current icon, including a theme or initials picture
      // made by Sync.
      QAction* a = menu->addAction(qb ? qb->icon() : QIcon(), StripMnemonic(label));
      a->setEnabled(tb->Enabled());
      a->setCheckable(tb->Style() == ToolButtonStyle::Check);
      a->setChecked(tb->Down());
      // The hint becomes the entry's tip only when it says something the label does not.
      if (!tb->Hint().empty() && tb->Hint() != label) a->setToolTip(ToQt(tb->Hint()));
      // The raw child pointer is used only after Owns confirms it is still one of the bar's
      // children.
      QObject::connect(a, &QAction::triggered, this, [self, c] {
        if (self && self->Owns(c)) c->UserClick();
      });
      // A drop-down button's menu has an entry of its own.
      if (tb->Style() == ToolButtonStyle::DropDown && tb->DropdownMenu()) {
        // A drop-down button gets two entries: one for its click and one, marked with a small
        // arrow, that opens its drop-down menu.
        QAction* d = menu->addAction(StripMnemonic(label) + QStringLiteral(" \u25B8"));
        d->setEnabled(tb->Enabled());
        QObject::connect(d, &QAction::triggered, this, [self, tb] {
          if (self && self->Owns(tb)) tb->UserDropDown();
        });
      }
    }
  }
  // Compares pointers against the current children only; nothing is dereferenced here, so stale
  // pointers can be tested.
  bool Owns(const Component* c) const {
    if (!comp_) return false;
    for (const auto& child : comp_->Children())
      if (child.get() == c) return true;
    return false;
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Color) SetBackground(widget_, comp_->Color(), clBtnFace);
    // The child buttons are refreshed before the arrangement, because their size hints depend on
    // their icon and caption style.
    if (what == Property::ShowCaptions || what == Property::Images || what == Property::Style)
      for (const auto& child : comp_->Children())
        if (auto* v = dynamic_cast<ToolButtonView*>(ViewOf(child.get()))) v->Refresh();
    if (what == Property::Style || what == Property::ShowCaptions || what == Property::Images ||
        what == Property::Bounds)
      ArrangeButtons();
  }
  // ChildAdded and LayoutRequest from any watched object rearrange the bar; a Resize does so only
  // when it is the bar's own.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest ||
        (watched == widget_ && event->type() == QEvent::Resize))
      ArrangeButtons();
    return ViewBase::eventFilter(watched, event);
  }
  bool arranging_ = false;
  // -1 until the first ArrangeButtons, which records the height.
  int designed_height_ = -1;
  QPointer<QToolButton> more_;
  std::vector<Component*> overflowed_;  // compared only
};

// A view that is not a ToolBarView, or a null one, gives a null cast, so nothing happens.
void ArrangeToolBar(ViewBase* view) {
  if (auto* bar = dynamic_cast<ToolBarView*>(view)) bar->ArrangeButtons();
}

// --- check box and radio buttons ---

class CheckBoxView : public ViewBase {
 public:
  // The check box shows the component's state. Qt's own toggle on click is overwritten by the
  // reapply after UserClick.
  CheckBoxView(CheckBox& c, QWidget* parent) : ViewBase(c, new QCheckBox(parent)) {
    auto* w = static_cast<QCheckBox*>(widget_.data());
    FilterInput(w);
    // After the click, Checked is applied again, since the component decides the resulting state,
    // which may differ from what Qt toggled to.
    QObject::connect(w, &QCheckBox::clicked, this, [this] {
      if (!comp_ || syncing_) return;
      comp_->UserClick();
      if (comp_) Apply(Property::Checked);
    });
  }

 protected:
  void ApplyText() override { static_cast<QCheckBox*>(widget_.data())->setText(ToQt(comp_->Caption())); }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Checked || what == Property::Style) {
      auto* c = static_cast<CheckBox*>(comp_);
      auto* w = static_cast<QCheckBox*>(widget_.data());
      SyncGuard guard(*this);
      // Tristate is allowed when AllowGrayed is set or the state is already grayed, so a grayed
      // state set by code can always be shown.
      w->setTristate(c->AllowGrayed() || c->State() == CheckState::Grayed);
      w->setCheckState(c->State() == CheckState::Checked   ? Qt::Checked
                       : c->State() == CheckState::Grayed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
    }
    if (what == Property::Color) SetBackground(widget_, comp_->Color(), clBtnFace);
    // Left alignment means the caption stands to the left of the box, which Qt draws as a
    // right-to-left layout.
    if (what == Property::Alignment)
      static_cast<QCheckBox*>(widget_.data())
          ->setLayoutDirection(static_cast<CheckBox*>(comp_)->Alignment() == TextAlign::Left
                                   ? Qt::RightToLeft
                                   : Qt::LeftToRight);
  }
};

// A radio button whose exclusivity is left to the component, not to Qt.
class RadioButtonView : public ViewBase {
 public:
  RadioButtonView(RadioButton& c, QWidget* parent) : ViewBase(c, new QRadioButton(parent)) {
    auto* w = static_cast<QRadioButton*>(widget_.data());
    w->setAutoExclusive(false);  // the component unchecks its siblings
    FilterInput(w);
    QObject::connect(w, &QRadioButton::clicked, this, [this] {
      if (!comp_ || syncing_) return;
      comp_->UserClick();
      // After the click, Checked is applied again, so the widget shows what the component decided.
      if (comp_) Apply(Property::Checked);
    });
  }

 protected:
  void ApplyText() override { static_cast<QRadioButton*>(widget_.data())->setText(ToQt(comp_->Caption())); }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Checked) {
      SyncGuard guard(*this);
      static_cast<QRadioButton*>(widget_.data())->setChecked(static_cast<RadioButton*>(comp_)->Checked());
    }
    if (what == Property::Color) SetBackground(widget_, comp_->Color(), clBtnFace);
  }
};

// The radio group draws its own buttons inside a group box, made from the component's Items and
// Columns.
class RadioGroupView : public ViewBase {
 public:
  RadioGroupView(RadioGroup& c, QWidget* parent) : ViewBase(c, new QGroupBox(parent)) {
    FilterInput(widget_);
  }

 protected:
  // The old buttons and the old layout are deleted and everything is built again. Called on every
  // change to the items or columns.
  void Rebuild() {
    auto* g = static_cast<RadioGroup*>(comp_);
    auto* box = static_cast<QGroupBox*>(widget_.data());
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    // The old layout has to go first, because a widget accepts a new layout only when it has none.
    delete box->layout();
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    // The items fill column after column. For 5 items in 2 columns, rows is 3: items 0 to 2 go in
    // the first column and 3 to 4 in the second.
    int cols = std::max(1, g->Columns());
    int n = g->Items().Count();
    int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
      auto* b = new QRadioButton(ToQt(g->Items()[i]), box);
      b->setAutoExclusive(false);
      FilterInput(b, false);
      // rows is 0 only when there are no items, in which case the loop does not run. The guard
      // keeps the division by rows safe.
      layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
      QObject::connect(b, &QRadioButton::clicked, this, [this, i] {
        if (!comp_ || syncing_) return;
        auto* grp = static_cast<RadioGroup*>(comp_);
        // A click on a disabled group does not select, but Check still runs, so the button's tick
        // is undone.
        if (grp->EnabledChain()) grp->UserSelect(i);
        if (comp_) Check();
      });
      buttons_.push_back(b);
    }
    Check();
  }
  // An ItemIndex of -1 or out of range leaves every button unchecked.
  void Check() {
    SyncGuard guard(*this);
    int idx = static_cast<RadioGroup*>(comp_)->ItemIndex();
    for (int i = 0; i < int(buttons_.size()); ++i) buttons_[std::size_t(i)]->setChecked(i == idx);
  }
  void ApplyText() override { static_cast<QGroupBox*>(widget_.data())->setTitle(StripMnemonic(comp_->Caption())); }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Items || what == Property::Columns) Rebuild();
    if (what == Property::ItemIndex) Check();
    if (what == Property::Color) SetBackground(widget_, comp_->Color(), clBtnFace);
  }
  std::vector<QRadioButton*> buttons_;
};

// --- edits ---

class EditView : public ViewBase {
 public:
  // A single-line edit. User typing is passed on; the component's text and selection are applied
  // back.
  EditView(Edit& e, QWidget* parent) : ViewBase(e, new QLineEdit(parent)) {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    FilterInput(w);
    // textEdited is raised only by the user's typing, not by setText, so ApplyText does not come
    // back here.
    QObject::connect(w, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (!comp_ || syncing_) return;
      static_cast<Edit*>(comp_)->UserSetText(FromQt(text));
      // When the component changed or refused the typed text, the widget is reset to the
      // component's text.
      if (comp_ && FromQt(static_cast<QLineEdit*>(widget_.data())->text()) != comp_->Text()) ApplyText();
    });
    QObject::connect(w, &QLineEdit::selectionChanged, this, [this] {
      if (!comp_ || syncing_) return;
      auto* le = static_cast<QLineEdit*>(widget_.data());
      // With no selection, the start is the cursor position and the length is 0.
      int start = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
      SyncGuard guard(*this);
      static_cast<Edit*>(comp_)->SetSelection(start, int(FromQt(le->selectedText()).size()));
    });
  }

 protected:
  // The text is replaced only when it differs, so an unchanged text keeps the cursor and
  // selection.
  void ApplyText() override {
    auto* w = static_cast<QLineEdit*>(widget_.data());
    QString t = ToQt(comp_->Text());
    if (w->text() != t) w->setText(t);
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* e = static_cast<Edit*>(comp_);
    auto* w = static_cast<QLineEdit*>(widget_.data());
    switch (what) {
      case Property::ReadOnly: w->setReadOnly(e->ReadOnly()); break;
      case Property::MaxLength: w->setMaxLength(QtMaxLength(e->MaxLength())); break;
      // Any nonzero PasswordChar turns on Qt's password echo; the character itself is not used.
      case Property::Style: w->setEchoMode(e->PasswordChar() ? QLineEdit::Password : QLineEdit::Normal); break;
      case Property::Alignment: w->setAlignment(ToQtAlign(e->Alignment())); break;
      case Property::Color: SetBackground(w, e->Color(), clBtnFace); break;
      case Property::Selection:
        // A zero length places the cursor at SelStart instead of selecting.
        if (e->SelLength() > 0) w->setSelection(e->SelStart(), e->SelLength());
        else w->setCursorPosition(e->SelStart());
        break;
      default: break;
    }
  }
  // SelectAll is handled by the line edit; every other request goes to the base view.
  void Request(platform::Request what, int x, int y) override {
    if (what == platform::Request::SelectAll) static_cast<QLineEdit*>(widget_.data())->selectAll();
    else ViewBase::Request(what, x, y);
  }
};

// A '\r' is dropped only when '\n' follows it, so a lone '\r' stays. "a\r\nb\r" becomes "a\nb\r".
QString CrLfToQt(const std::string& text) {
  std::string t;
  t.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    t += text[i];
  }
  return ToQt(t);
}

// Every '\n' becomes "\r\n", the reverse of CrLfToQt, so a component's memo text uses CR-LF line
// ends.
std::string QtToCrLf(const QString& text) {
  std::string t = FromQt(text), out;
  out.reserve(t.size() + 16);
  for (char c : t) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// A multi-line memo. Its text crosses between CR-LF form in the component and '\n' form in the
// widget.
class MemoView : public ViewBase {
 public:
  MemoView(Memo& m, QWidget* parent) : ViewBase(m, new QPlainTextEdit(parent)) {
    auto* w = static_cast<QPlainTextEdit*>(widget_.data());
    FilterInput(w);
    // The viewport is filtered as well, because mouse events over the text land on the viewport,
    // not on the edit.
    FilterInput(w->viewport());
    // Unlike a line edit, textChanged is raised by program changes too, so the syncing_ test is
    // what keeps them from going back to the component.
    QObject::connect(w, &QPlainTextEdit::textChanged, this, [this] {
      if (!comp_ || syncing_) return;
      SyncGuard guard(*this);  // the widget already shows the text
      static_cast<Memo*>(comp_)->UserSetText(QtToCrLf(static_cast<QPlainTextEdit*>(widget_.data())->toPlainText()));
    });
  }

 protected:
  void ApplyText() override {
    auto* w = static_cast<QPlainTextEdit*>(widget_.data());
    QString t = CrLfToQt(comp_->Text());
    if (w->toPlainText() != t) w->setPlainText(t);
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* m = static_cast<Memo*>(comp_);
    auto* w = static_cast<QPlainTextEdit*>(widget_.data());
    switch (what) {
      // A change of Lines is a change of the whole text.
      case Property::Lines: ApplyText(); break;
      case Property::ReadOnly: w->setReadOnly(m->ReadOnly()); break;
      case Property::WordWrap:
        w->setLineWrapMode(m->WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        break;
      case Property::ScrollBars: {
        ScrollStyle s = m->ScrollBars();
        // An explicit scroll-bar setting shows that bar always; otherwise it appears as needed.
        w->setHorizontalScrollBarPolicy(s == ScrollStyle::Horizontal || s == ScrollStyle::Both
                                            ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        w->setVerticalScrollBarPolicy(s == ScrollStyle::Vertical || s == ScrollStyle::Both
                                          ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        break;
      }
      case Property::Color: SetBackground(w, m->Color(), clBtnFace); break;
      // Without WantTabs, Tab moves the focus instead of inserting a tab.
      case Property::Style: w->setTabChangesFocus(!m->WantTabs()); break;
      default: break;
    }
  }
  void Request(platform::Request what, int x, int y) override {
    if (what == platform::Request::SelectAll) static_cast<QPlainTextEdit*>(widget_.data())->selectAll();
    else ViewBase::Request(what, x, y);
  }
};

// A static text. Mnemonic marks are stripped, and an auto-sized label takes its text's size.
class LabelView : public ViewBase {
 public:
  LabelView(Label& l, QWidget* parent) : ViewBase(l, new QLabel(parent)) { FilterInput(widget_); }

 protected:
  void ApplyText() override {
    auto* l = static_cast<Label*>(comp_);
    auto* w = static_cast<QLabel*>(widget_.data());
    w->setText(StripMnemonic(l->Caption()));
    // AutoSize applies only to an unaligned label that does not wrap. The width becomes exactly
    // the hint, and the height never shrinks below the current one.
    if (l->AutoSize() && !l->WordWrap() && l->GetAlign() == Align::None) {
      const QSize s = w->sizeHint();
      const LayoutScale sc = Scale();
      l->SetBounds(l->Left(), l->Top(), sc.CeilX(s.width()), std::max(l->Height(), sc.CeilY(s.height())));
    }
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* l = static_cast<Label*>(comp_);
    auto* w = static_cast<QLabel*>(widget_.data());
    // The label's text sits at the top, whatever the horizontal alignment.
    if (what == Property::Alignment) w->setAlignment(ToQtAlign(l->Alignment()) | Qt::AlignTop);
    if (what == Property::WordWrap) w->setWordWrap(l->WordWrap());
    // A transparent label keeps the parent's background.
    if (what == Property::Color || what == Property::Style)
      if (!l->Transparent()) SetBackground(w, l->Color(), clBtnFace);
  }
};

// --- lists ---

class ComboWidget : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Called before the list opens, so the component can fill or change the items first.
  std::function<void()> before_popup;
  void showPopup() override {
    if (before_popup) before_popup();
    QComboBox::showPopup();
  }
};

class ComboBoxView : public ViewBase {
 public:
  // A combo box. Its items, index and text come from the component; the user's picks and typing go
  // back to it.
  ComboBoxView(ComboBox& c, QWidget* parent) : ViewBase(c, new ComboWidget(parent)) {
    auto* w = static_cast<ComboWidget*>(widget_.data());
    // NoInsert keeps a typed text from ever becoming a new item.
    w->setInsertPolicy(QComboBox::NoInsert);
    FilterInput(w);
    w->before_popup = [this] {
      auto* cb = static_cast<ComboBox*>(comp_);
      if (cb && cb->OnDropDown) cb->OnDropDown(cb);
    };
    // activated is raised only by the user's choice; program changes of the index do not raise it.
    QObject::connect(w, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
      if (!comp_ || syncing_) return;
      static_cast<ComboBox*>(comp_)->UserSelect(i);
      if (comp_) SyncAll();
    });
  }

 protected:
  void SyncAll() {
    auto* cb = static_cast<ComboBox*>(comp_);
    auto* w = static_cast<ComboWidget*>(widget_.data());
    SyncGuard guard(*this);
    w->setCurrentIndex(cb->ItemIndex());
    // The edit text is rewritten only when it differs, so the caret survives a sync caused by
    // typing.
    if (w->isEditable() && w->lineEdit()->text() != ToQt(cb->Text())) w->setEditText(ToQt(cb->Text()));
  }
  // The line edit is connected each time editing is turned on, because Qt makes a new line edit
  // for it. A style change that keeps the editability returns before doing anything.
  void ApplyStyle() {
    auto* cb = static_cast<ComboBox*>(comp_);
    auto* w = static_cast<ComboWidget*>(widget_.data());
    // Only DropDownList is read-only. Every other style lets the user type.
    bool editable = cb->Style() != ComboStyle::DropDownList;
    if (w->isEditable() == editable) return;
    w->setEditable(editable);
    if (editable) {
      QObject::connect(w->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!comp_ || syncing_) return;
        SyncGuard guard(*this);
        static_cast<ComboBox*>(comp_)->UserSetText(FromQt(text));
      });
    }
  }
  void ApplyText() override { SyncAll(); }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* cb = static_cast<ComboBox*>(comp_);
    auto* w = static_cast<ComboWidget*>(widget_.data());
    switch (what) {
      case Property::Style:
        ApplyStyle();
        // The visible count is at least 1, even for a DropDownCount of 0 or less.
        w->setMaxVisibleItems(std::max(1, cb->DropDownCount()));
        SyncAll();
        break;
      case Property::Items: {
        w->clear();
        for (const std::string& s : cb->Items().All()) w->addItem(ToQt(s));
        SyncAll();
        break;
      }
      case Property::ItemIndex: SyncAll(); break;
      case Property::MaxLength:
        // Only an editable combo box has a line edit. Otherwise the maximum length has nowhere to
        // go.
        if (w->lineEdit()) w->lineEdit()->setMaxLength(QtMaxLength(cb->MaxLength()));
        break;
      case Property::Color: SetBackground(w, cb->Color(), clBtnFace); break;
      default: break;
    }
  }
};

// A list box. Clicks select through the component, and the widget's selection is rebuilt from the
// component's.
class ListBoxView : public ViewBase {
 public:
  ListBoxView(ListBox& c, QWidget* parent) : ViewBase(c, new QListWidget(parent)) {
    auto* w = static_cast<QListWidget*>(widget_.data());
    FilterInput(w);
    FilterInput(w->viewport());
    QObject::connect(w, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      if (!comp_ || syncing_) return;
      auto* lw = static_cast<QListWidget*>(widget_.data());
      static_cast<ListBox*>(comp_)->UserSelect(lw->row(item));
      if (comp_) Select();
    });
  }

 protected:
  void Select() {
    auto* lb = static_cast<ListBox*>(comp_);
    auto* w = static_cast<QListWidget*>(widget_.data());
    SyncGuard guard(*this);
    // A row is selected when the component marks it or when it is the ItemIndex, so the current
    // item always shows selected.
    for (int i = 0; i < w->count(); ++i) w->item(i)->setSelected(lb->Selected(i) || i == lb->ItemIndex());
    // NoUpdate moves the current row without disturbing the selection just set.
    if (lb->ItemIndex() >= 0) w->setCurrentRow(lb->ItemIndex(), QItemSelectionModel::NoUpdate);
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* lb = static_cast<ListBox*>(comp_);
    auto* w = static_cast<QListWidget*>(widget_.data());
    if (what == Property::Items) {
      w->clear();
      for (const std::string& s : lb->Items().All()) w->addItem(ToQt(s));
      Select();
    }
    if (what == Property::ItemIndex || what == Property::Selection) Select();
    if (what == Property::Style)
      w->setSelectionMode(lb->MultiSelect() ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    if (what == Property::Color) SetBackground(w, lb->Color(), clBtnFace);
    // After a new item list or a scroll change, the component's TopIndex becomes the first visible
    // row.
    if ((what == Property::ScrollPosition || what == Property::Items) && lb->TopIndex() < w->count())
      w->scrollToItem(w->item(lb->TopIndex()), QAbstractItemView::PositionAtTop);
  }
};

// --- status bar ---

// A status panel: a text too long for the panel is shortened with "…" (a path in its middle, so
// that the file name stays, any other text at its end) and shows whole as the tip.
class PanelLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The full text is kept apart from the shown one, so each resize can shorten it again from the
  // original.
  void SetFullText(const QString& text) {
    full_ = text;
    Elide();
  }
  const QString& FullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    Elide();
  }

 private:
  // Fits full_ into the label's width and sets the tip only when something was cut.
  void Elide() {
    // A framed label indents its text by half an "x" unless told otherwise: that is no room.
    const int indentation =
        indent() >= 0 ? indent() : (frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0);
    // The room is the content width minus both margins, the indentation and 2 spare pixels, so the
    // last glyph never touches the frame.
    const int room = contentsRect().width() - 2 * margin() - indentation - 2;
    // A path (a file's name in it, no blanks) gives way in its middle, so its file name stays.
    const bool path = !full_.contains(QLatin1Char(' ')) &&
                      (full_.contains(QLatin1Char('/')) || full_.contains(QLatin1Char('\\')));
    // "C:\data\run\results.txt" in a narrow panel keeps its head and "results.txt", with "…" in
    // the middle. A sentence loses its end instead.
    const QString shown = fontMetrics().elidedText(full_, path ? Qt::ElideMiddle : Qt::ElideRight, std::max(0, room));
    if (text() != shown) setText(shown);
    // Only a shortened text gets the full text as its tip; a text shown whole has none.
    setToolTip(shown == full_ ? QString() : full_);
  }
  QString full_;
};

class StatusBarView : public ViewBase {
 public:
  StatusBarView(StatusBar& s, QWidget* parent) : ViewBase(s, new QStatusBar(parent)) {
    static_cast<QStatusBar*>(widget_.data())->setSizeGripEnabled(false);
    // The pointer's moves over the panels reach the component (a window may remember the
    // panel under it).
    widget_->setMouseTracking(true);
    // The bar itself is filtered, so that its resizes reach FitPanels.
    FilterInput(widget_);
  }

 protected:
  // The panels take their widths; on a bar narrower than their sum they share it in the same
  // proportions, each text shortened within its own panel, so that none runs over another.
  void FitPanels() {
    // Fixes each panel but the last at its wanted width, or at a proportional share when they do
    // not fit.
    const int n = int(labels_.size());
    if (n == 0) return;
    std::vector<int> want(std::size_t(n), 0);
    int sum = 0;
    // The last panel is left out of the sum. Its want stays 0, because it takes whatever is left.
    for (int i = 0; i + 1 < n; ++i) sum += want[std::size_t(i)] = std::max(0, wanted_[std::size_t(i)]);
    // The bar's own margins and the gaps between the panels.
    const int room = std::max(0, widget_->width() - 8 - 6 * n);
    for (int i = 0; i < n; ++i) {
      PanelLabel* l = labels_[std::size_t(i)];
      if (i + 1 == n) {
        // The last panel has no fixed width, so it stretches into the rest of the bar.
        l->setMinimumWidth(0);
        l->setMaximumWidth(QWIDGETSIZE_MAX);
        continue;
      }
      // Wants of 200 and 300 (sum 500) on a room of 374 become 200*374/500 = 149 and 300*374/500 =
      // 224, truncated. The 64-bit product cannot overflow.
      const int w = sum > room && sum > 0 ? int(std::int64_t(want[std::size_t(i)]) * room / sum) : want[std::size_t(i)];
      l->setMinimumWidth(w);
      l->setMaximumWidth(w);
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Resize) FitPanels();
    return ViewBase::eventFilter(watched, event);
  }
  void Rebuild() {
    auto* sb = static_cast<StatusBar*>(comp_);
    auto* w = static_cast<QStatusBar*>(widget_.data());
    // Simple mode shows one label with SimpleText, whatever the panel count.
    int n = sb->SimplePanel() ? 1 : sb->PanelCount();
    // Extra labels are deleted and missing ones are added, so the label count matches the panel
    // count without rebuilding every label.
    while (int(labels_.size()) > n) {
      delete labels_.back();
      labels_.pop_back();
    }
    while (int(labels_.size()) < n) {
      auto* l = new PanelLabel(w);
      l->setMouseTracking(true);
      l->setFrameShape(QFrame::Panel);
      l->setFrameShadow(QFrame::Sunken);
      w->addWidget(l, 0);
      labels_.push_back(l);
    }
    // Every want starts at 0, so in simple mode the one label has none and stretches.
    wanted_.assign(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
      PanelLabel* l = labels_[std::size_t(i)];
      bool last = i == n - 1;
      if (sb->SimplePanel()) {
        l->SetFullText(ToQt(sb->SimpleText()));
      } else {
        const StatusPanel& p = sb->Panels()[std::size_t(i)];
        l->SetFullText(ToQt(p.Text));
        l->setAlignment(ToQtAlign(p.Alignment));
        // The panel's designed width is turned into pixels by the layout scale.
        wanted_[std::size_t(i)] = Scale().X(p.Width);
      }
      // Each label is removed and added again in order, so the current last one gets stretch 1 and
      // the others 0, even after the panel count changed.
      w->removeWidget(l);
      w->addWidget(l, last ? 1 : 0);
      // QStatusBar hides a widget it removes, so the label has to be shown again.
      l->show();
    }
    FitPanels();
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Panels || what == Property::SimpleText || what == Property::Text) Rebuild();
    if (what == Property::Color) SetBackground(widget_, comp_->Color(), clBtnFace);
  }
  std::vector<PanelLabel*> labels_;
  std::vector<int> wanted_;  // each panel's width in pixels (the last one takes the rest)
};

// --- pages ---

class PageControlView : public ViewBase {
 public:
  PageControlView(PageControl& p, QWidget* parent) : ViewBase(p, new QTabWidget(parent)) {
    auto* w = static_cast<QTabWidget*>(widget_.data());
    FilterInput(w);
    // The tab's widget is matched against each page's view widget to find the page the user chose.
    QObject::connect(w, &QTabWidget::currentChanged, this, [this](int index) {
      if (!comp_ || syncing_) return;
      auto* pc = static_cast<PageControl*>(comp_);
      auto* tw = static_cast<QTabWidget*>(widget_.data());
      QWidget* page = tw->widget(index);
      for (int i = 0; i < pc->PageCount(); ++i)
        if (ViewOf(pc->Pages(i)) && ViewOf(pc->Pages(i))->Widget() == page) {
          pc->UserSelectPage(pc->Pages(i));
          break;
        }
      // The active page is applied back, so a page change the component refused is reverted on the
      // tabs.
      if (comp_) Select();
    });
  }
  QWidget* Container() const override { return widget_; }
  // The active page and the tab states are applied once every page has its view.
  void ChildrenBound() override { Select(); }
  QTabWidget* Tabs() const { return static_cast<QTabWidget*>(widget_.data()); }
  // A page's widget joins the tabs (in page order).
  void AddPage(TabSheet& sheet, QWidget* page) {
    // The index is clamped to the tab count: page index 5 with 2 tabs present is appended at 2.
    int index = sheet.PageIndex();
    SyncGuard guard(*this);
    Tabs()->insertTab(std::min(index, Tabs()->count()), page, StripMnemonic(sheet.Caption()));
  }
  void Select() {
    auto* pc = static_cast<PageControl*>(comp_);
    SyncGuard guard(*this);
    for (int i = 0; i < pc->PageCount(); ++i) {
      ViewBase* v = ViewOf(pc->Pages(i));
      if (!v) continue;
      int ti = Tabs()->indexOf(v->Widget());
      if (ti < 0) continue;
      // Each tab's visibility and text follow its page. A page whose widget is not among the tabs
      // is skipped.
      Tabs()->setTabVisible(ti, pc->Pages(i)->TabVisible());
      Tabs()->setTabText(ti, StripMnemonic(pc->Pages(i)->Caption()));
      if (pc->Pages(i) == pc->ActivePage()) Tabs()->setCurrentIndex(ti);
    }
  }

 protected:
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::ActivePage || what == Property::TabVisible) Select();
  }
};

// A page of a page control. Its widget is placed and shown by the tab widget alone.
class TabSheetView : public ViewBase {
 public:
  TabSheetView(TabSheet& t, QWidget* page) : ViewBase(t, page) { FilterInput(page); }
  QWidget* Container() const override { return widget_; }
  // Tells the layout code that Qt sizes this page, not the component's bounds.
  bool SizedByQt() const override { return true; }

 protected:
  void ApplyGeometry() override {}  // the tab widget places its pages
  void Apply(Property what) override {
    // Visibility and geometry belong to the tab widget. These changes are dropped before the base
    // view can apply them.
    if (what == Property::Visible || what == Property::Bounds || what == Property::Align) return;
    ViewBase::Apply(what);
    // A new caption or tab visibility is passed on through the page control's view, which owns the
    // tabs.
    if (what == Property::Text || what == Property::TabVisible)
      if (auto* pv = dynamic_cast<PageControlView*>(ParentView())) pv->Select();
  }
};

// --- up-down, containers, splitter ---

class UpDownView : public ViewBase {
 public:
  // Two stacked arrow buttons with no margins or spacing. Each click steps the component.
  UpDownView(UpDown& u, QWidget* parent) : ViewBase(u, new QWidget(parent)) {
    auto* up = new QToolButton(widget_);
    auto* down = new QToolButton(widget_);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    // Auto-repeat makes a held button emit clicked again and again, so each repeat is one more
    // step.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    QObject::connect(up, &QToolButton::clicked, this, [this] { Step(true); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { Step(false); });
  }

 private:
  // A disabled up-down, or one inside a disabled owner, ignores the steps.
  void Step(bool up) {
    if (comp_ && comp_->EnabledChain()) static_cast<UpDown*>(comp_)->UserStep(up);
  }
};

class PanelWidget : public QFrame {
 public:
  using QFrame::QFrame;
  QString caption;
  Qt::Alignment alignment = Qt::AlignCenter;

 protected:
  // The frame is drawn first, then the caption inside the contents rectangle. An empty caption
  // skips the painter.
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    if (caption.isEmpty()) return;
    QPainter p(this);
    p.drawText(contentsRect(), int(alignment), caption);
  }
};

class PanelView : public ViewBase {
 public:
  PanelView(Component& c, QWidget* parent) : ViewBase(c, new PanelWidget(parent)) {
    FilterInput(widget_);
  }
  QWidget* Container() const override { return widget_; }

 protected:
  void ApplyText() override {
    auto* w = static_cast<PanelWidget*>(widget_.data());
    // Only a Panel shows a caption. Any other component given this view shows none.
    w->caption = dynamic_cast<Panel*>(comp_) ? StripMnemonic(comp_->Caption()) : QString();
    w->update();
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* w = static_cast<PanelWidget*>(widget_.data());
    auto* p = dynamic_cast<Panel*>(comp_);
    if (what == Property::Style) {
      // No outer bevel gives no frame. Lowered gives a sunken panel, and every other bevel a
      // raised one.
      BevelStyle b = p ? p->BevelOuter() : BevelStyle::None;
      w->setFrameShape(b == BevelStyle::None ? QFrame::NoFrame : QFrame::Panel);
      w->setFrameShadow(b == BevelStyle::Lowered ? QFrame::Sunken : QFrame::Raised);
    }
    if (what == Property::Alignment && p) {
      w->alignment = ToQtAlign(p->Alignment());
      w->update();
    }
    if (what == Property::Color) SetBackground(w, comp_->Color(), clBtnFace);
  }
};

// The children lie on a content widget inside a scroll area: as wide as its viewport, as high
// as the viewport or the box's content height when that is more.
class ScrollBoxView : public ViewBase {
 public:
  // The scroll area holds one content widget, which is the container of the children.
  ScrollBoxView(ScrollBox& b, QWidget* parent) : ViewBase(b, new QScrollArea(parent)) {
    auto* area = qobject_cast<QScrollArea*>(widget_.data());
    area->setFrameShape(QFrame::NoFrame);
    // There is never a horizontal bar: the content is always exactly as wide as the viewport.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area does not size the content; SizeContent does, on each viewport resize or
    // content-height change.
    area->setWidgetResizable(false);
    content_ = new QWidget();
    area->setWidget(content_);
    viewport_ = area->viewport();
    FilterInput(widget_);
    // The content and the viewport are filtered directly by this view, so that the viewport's
    // resizes reach SizeContent.
    content_->installEventFilter(this);
    viewport_->installEventFilter(this);
  }
  QWidget* Container() const override { return content_; }

 protected:
  void Apply(Property what) override {
    ViewBase::Apply(what);
    // A change of the content range or of the box's bounds may change the height the content
    // needs.
    if (what == Property::Range || what == Property::Bounds) SizeContent();
    if (what == Property::Color && content_) SetBackground(content_, comp_->Color(), clBtnFace);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (comp_ && viewport_ && watched == viewport_ && event->type() == QEvent::Resize) SizeContent();
    return ViewBase::eventFilter(watched, event);
  }

 private:
  void SizeContent() {
    // Not while the area goes (then it is a scroll area no more).
    auto* area = qobject_cast<QScrollArea*>(widget_.data());
    auto* box = dynamic_cast<ScrollBox*>(comp_);
    // Every cast and guarded pointer must still be valid, so calls during teardown return without
    // doing anything.
    if (!area || !box || !content_ || !viewport_) return;
    const QSize view = viewport_->size();
    // A ContentHeight of 0 or less asks for nothing beyond the viewport. With a viewport 300 high
    // and a ContentHeight of 500 at scale 1.25, the content is 625 high and the vertical bar
    // appears.
    const int need = box->ContentHeight() > 0 ? Scale().Y(box->ContentHeight()) : 0;
    const QSize size(view.width(), std::max(view.height(), need));
    if (content_->size() != size) content_->resize(size);  // its resize lays out the children
  }
  // Guarded pointers, which become null when their widget is deleted, so SizeContent can tell.
  QPointer<QWidget> content_;
  QPointer<QWidget> viewport_;
};

class GroupBoxView : public ViewBase {
 public:
  // A framed group with a title. Its children lie on the group box itself.
  GroupBoxView(GroupBox& g, QWidget* parent) : ViewBase(g, new QGroupBox(parent)) {
    FilterInput(widget_);
  }
  QWidget* Container() const override { return widget_; }
  // Aligned children stay inside the frame, below the title.
  QRect AlignArea(const QSize& px) const override {
    auto* box = static_cast<QGroupBox*>(widget_.data());
    // A style option is built as the group box would build it, but for the size px, so the area
    // can be asked for before the widget has that size.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    // The label subcontrol is included only with a title, since a titled frame leaves more room at
    // the top.
    option.subControls = QStyle::SC_GroupBoxFrame | (box->title().isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
    option.rect = QRect(QPoint(0, 0), px);
    const QRect inner = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, box);
    // The style's contents area is inset by 2 on each side and kept within the box. An invalid
    // answer gives the whole box.
    return inner.isValid() ? inner.adjusted(2, 2, -2, -2) & option.rect : option.rect;
  }

 protected:
  void ApplyText() override { static_cast<QGroupBox*>(widget_.data())->setTitle(StripMnemonic(comp_->Caption())); }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Color) SetBackground(widget_, comp_->Color(), clBtnFace);
  }
};

// A bar the user drags; the control aligned just before it takes the new size.
class SplitterView : public ViewBase {
 public:
  // The splitter filters its own widget instead of passing input on, because it handles the mouse
  // itself.
  SplitterView(Splitter& s, QWidget* parent) : ViewBase(s, new QFrame(parent)) {
    widget_->installEventFilter(this);
  }

 protected:
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Align || what == Property::Bounds) {
      Align a = comp_->GetAlign();
      // A bar aligned left or right is dragged sideways; a top or bottom one up and down.
      widget_->setCursor(a == Align::Left || a == Align::Right ? Qt::SplitHCursor : Qt::SplitVCursor);
    }
  }
  // The last visible sibling before the splitter, in child order, with the same alignment. For
  // children [Tree (Left), Splitter (Left)] that is Tree.
  Component* Neighbour() const {
    Component* owner = comp_->Owner();
    if (!owner) return nullptr;
    Component* found = nullptr;
    for (const auto& c : owner->Children()) {
      if (c.get() == comp_) break;
      if (c->GetAlign() == comp_->GetAlign() && c->Visible()) found = c.get();
    }
    return found;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget_ || !comp_) return ViewBase::eventFilter(watched, event);
    auto* me = dynamic_cast<QMouseEvent*>(event);
    if (!me) return ViewBase::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // Only the left button starts a drag, but every press on the bar is consumed.
        dragging_ = me->button() == Qt::LeftButton;
        start_ = widget_->mapToParent(me->position().toPoint());
        // Without a neighbour the start size keeps its old value; moves then do nothing, because
        // they find no neighbour.
        if (Component* n = Neighbour()) start_size_ = QSize(n->Width(), n->Height());
        return true;
      case QEvent::MouseMove:
        if (dragging_) {
          Component* n = Neighbour();
          if (!n) return true;
          // In the parent's coordinates: the bar itself moves while it is dragged.
          const QPoint dp = widget_->mapToParent(me->position().toPoint()) - start_;
          const LayoutScale sc = Scale();
          // The pixel distance is turned into designed units. At scale 1.5 a drag of 31 pixels is
          // 20.67, which rounds to 21.
          const QPoint d(int(std::lround(dp.x() / sc.x)), int(std::lround(dp.y() / sc.y)));
          int minSize = static_cast<Splitter*>(comp_)->MinSize();
          switch (comp_->GetAlign()) {
            // Left and Top grow with the motion and Right and Bottom shrink with it, always
            // clamped to MinSize.
            case Align::Left: n->SetWidth(std::max(minSize, start_size_.width() + d.x())); break;
            case Align::Right: n->SetWidth(std::max(minSize, start_size_.width() - d.x())); break;
            case Align::Top: n->SetHeight(std::max(minSize, start_size_.height() + d.y())); break;
            case Align::Bottom: n->SetHeight(std::max(minSize, start_size_.height() - d.y())); break;
            default: break;
          }
          // The parent lays out its aligned children again, so the splitter and the others follow
          // the new size during the drag.
          if (ViewBase* pv = ParentView()) pv->LayoutChildren();
        }
        return true;
      case QEvent::MouseButtonRelease:
        if (dragging_) {
          dragging_ = false;
          // The component hears of the move only once, on release, not on every mouse move.
          static_cast<Splitter*>(comp_)->UserMoved();
        }
        return true;
      default: return ViewBase::eventFilter(watched, event);
    }
  }
  bool dragging_ = false;
  QPoint start_;
  QSize start_size_;
};

// --- pictures ---

class RasterWidget : public QWidget {
 public:
  using QWidget::QWidget;
  // Runs at the start of every paint, before the picture is fetched, so the raster can be brought
  // up to date first.
  std::function<void()> before_paint;
  std::function<const Picture*()> picture;
  bool stretch = false;
  bool exact = false;  // a pixel-exact paint box: the raster is shown one to one
  LayoutScale scale;   // a paint box's raster is drawn in designed units
  QSize designed;      // the paint box's designed size

 protected:
  void paintEvent(QPaintEvent*) override {
    if (before_paint) before_paint();
    QPainter p(this);
    const Picture* pic = picture ? picture() : nullptr;
    // In exact mode the widget is opaque, so every pixel the raster leaves uncovered is filled
    // here. For a 300×200 widget and a 250×150 raster, the strip x 250 to 300 is filled at full
    // height, then x 0 to 250 for y 150 to 200.
    if (exact) {
      // The whole widget is painted here (it is opaque): the raster, and the window colour
      // where the raster does not reach.
      const int w = pic ? pic->Width() : 0, h = pic ? pic->Height() : 0;
      const QColor back = palette().color(QPalette::Window);
      if (w < width()) p.fillRect(QRect(w, 0, width() - w, height()), back);
      if (h < height()) p.fillRect(QRect(0, h, std::min(w, width()), height() - h), back);
    }
    // Without a picture, only the fill above (in exact mode) is drawn.
    if (!pic || pic->Empty()) return;
    // The picture's pixels are read as 32-bit RGB, with Stride bytes per line.
    QImage img(reinterpret_cast<const uchar*>(pic->Bits()), pic->Width(), pic->Height(), pic->Stride(),
               QImage::Format_RGB32);
    if (stretch) {
      p.drawImage(rect(), img);
    } else if (exact || scale == LayoutScale{}) {
      p.drawImage(0, 0, img);
    } else if (img.size() == designed) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(rect(), img);
    } else {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      // Any other raster size is scaled by the layout scale from the top-left corner, so it keeps
      // its size in designed units.
      p.drawImage(QRect(0, 0, scale.X(img.width()), scale.Y(img.height())), img);
    }
  }
};

// The paint box paints its raster and, in exact mode, gets the widget's real pixel size and pixel
// mouse positions.
class PaintBoxView : public ViewBase {
 public:
  PaintBoxView(PaintBox& b, QWidget* parent) : ViewBase(b, new RasterWidget(parent)) {
    auto* w = static_cast<RasterWidget*>(widget_.data());
    w->setMouseTracking(true);
    // Focus comes only from a click, so the box takes keys after it is clicked but is never
    // reached by Tab.
    w->setFocusPolicy(Qt::ClickFocus);
    FilterInput(w);
    // Paint runs first on every paint. painting_ stops re-entry and keeps the Raster changes made
    // while painting from asking for another update.
    w->before_paint = [this] {
      if (!comp_ || painting_) return;
      painting_ = true;
      static_cast<PaintBox*>(comp_)->Paint();
      painting_ = false;
    };
    w->picture = [this]() -> const Picture* {
      return comp_ ? static_cast<PaintBox*>(comp_)->Raster().get() : nullptr;
    };
  }
  // The components a paint box owns lie on it.
  QWidget* Container() const override { return widget_; }

 protected:
  bool Exact() const { return comp_ && static_cast<PaintBox*>(comp_)->PixelExact(); }
  // An exact box is told its size in pixels. Any other box is told it in designed units through
  // the layout scale.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Resize && comp_) {
      auto* re = static_cast<QResizeEvent*>(event);
      if (Exact()) {
        static_cast<PaintBox*>(comp_)->UserResizePixels(re->size().width(), re->size().height());
      } else {
        const LayoutScale sc = Scale();
        comp_->UserResize(sc.FromX(re->size().width(), comp_->Width()), sc.FromY(re->size().height(), comp_->Height()));
      }
    }
    return ViewBase::eventFilter(watched, event);
  }
  // Exact mode gives pixel positions on the paint box. An event from a child widget is mapped onto
  // it without scaling.
  QPoint MapMouse(QObject* watched, const QPoint& pos) override {
    if (!Exact()) return ViewBase::MapMouse(watched, pos);
    auto* w = qobject_cast<QWidget*>(watched);
    return w && widget_ && w != widget_ ? w->mapTo(widget_, pos) : pos;
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* w = static_cast<RasterWidget*>(widget_.data());
    if (what == Property::Bounds) {
      w->scale = Scale();
      w->designed = QSize(comp_->Width(), comp_->Height());
    }
    if (what == Property::Style) {
      w->exact = Exact();
      // The opaque flag holds only in exact mode, where paintEvent fills every pixel itself.
      w->setAttribute(Qt::WA_OpaquePaintEvent, w->exact);
      // A box switched to exact mode while shown gets its pixel size at once, without waiting for
      // a resize.
      if (w->exact && w->isVisible()) static_cast<PaintBox*>(comp_)->UserResizePixels(w->width(), w->height());
      w->update();
    }
    // A raster changed while painting needs no update, since it is about to be drawn.
    if (what == Property::Raster && !painting_) widget_->update();
  }
  bool painting_ = false;
};

class ImageBoxView : public ViewBase {
 public:
  ImageBoxView(ImageBox& b, QWidget* parent) : ViewBase(b, new RasterWidget(parent)) {
    auto* w = static_cast<RasterWidget*>(widget_.data());
    FilterInput(w);
    w->picture = [this]() -> const Picture* {
      return comp_ ? static_cast<ImageBox*>(comp_)->GetPicture().get() : nullptr;
    };
  }

 protected:
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* w = static_cast<RasterWidget*>(widget_.data());
    // Stretch decides whether the picture fills the widget or is drawn at its own size.
    if (what == Property::Style) w->stretch = static_cast<ImageBox*>(comp_)->Stretch();
    if (what == Property::Raster || what == Property::Style || what == Property::Other) w->update();
  }
};

// --- bars ---

template <class QtWidget>
class RangeView : public ViewBase {
 public:
  // A scroll bar or track bar. Its range, position and steps are mirrored from the component.
  RangeView(RangeControl& c, QWidget* parent) : ViewBase(c, new QtWidget(parent)) {
    auto* w = static_cast<QtWidget*>(widget_.data());
    FilterInput(w);
    // valueChanged is raised by program changes too. The syncing_ test keeps the values that
    // SyncValue sets from going back.
    QObject::connect(w, &QAbstractSlider::valueChanged, this, [this](int v) {
      if (!comp_ || syncing_) return;
      static_cast<RangeControl*>(comp_)->UserSetPosition(v);
      if (comp_) SyncValue();
    });
  }

 protected:
  void SyncValue() {
    auto* c = static_cast<RangeControl*>(comp_);
    auto* w = static_cast<QtWidget*>(widget_.data());
    SyncGuard guard(*this);
    w->setOrientation(c->GetOrientation() == platform::Orientation::Vertical ? Qt::Vertical : Qt::Horizontal);
    // The range is set before the value, so the new position is not clamped to the old range.
    w->setRange(c->Min(), c->Max());
    w->setValue(c->Position());
    if (auto* bar = dynamic_cast<platform::ScrollBar*>(c)) {
      // The steps are at least 1, even when the component's change values are 0 or less.
      w->setSingleStep(std::max(1, bar->SmallChange()));
      w->setPageStep(std::max(1, bar->LargeChange()));
    }
    if (auto* track = dynamic_cast<platform::TrackBar*>(c)) {
      if (auto* slider = qobject_cast<QSlider*>(widget_.data())) {
        // A Frequency of 0 or less shows no ticks. The interval is still kept at least 1.
        slider->setTickPosition(track->Frequency() > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
        slider->setTickInterval(std::max(1, track->Frequency()));
      }
    }
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    if (what == Property::Position || what == Property::Range || what == Property::Style) SyncValue();
  }
};

}  // namespace

// TabSheets are made by the page control's view.
ViewBase* CreateControlView(Component& c, QWidget* parent) {
  // The first type that matches wins, so a class derived from one tested earlier gets the earlier
  // view. A BitBtn is made here as a Button, and ButtonView then looks for its glyph. The order of
  // the tests is part of the mapping.
  if (auto* b = dynamic_cast<Button*>(&c)) return new ButtonView(*b, parent);
  if (auto* b = dynamic_cast<SpeedButton*>(&c)) return new SpeedButtonView(*b, parent);
  if (auto* b = dynamic_cast<ToolButton*>(&c)) return new ToolButtonView(*b, parent);
  // A CoolBar shares the tool bar's view, where its bar cast is null. It then keeps its children's
  // sizes and never overflows.
  if (dynamic_cast<ToolBar*>(&c) || dynamic_cast<CoolBar*>(&c)) return new ToolBarView(c, parent);
  if (auto* b = dynamic_cast<CheckBox*>(&c)) return new CheckBoxView(*b, parent);
  if (auto* b = dynamic_cast<RadioButton*>(&c)) return new RadioButtonView(*b, parent);
  if (auto* g = dynamic_cast<RadioGroup*>(&c)) return new RadioGroupView(*g, parent);
  if (auto* e = dynamic_cast<Edit*>(&c)) return new EditView(*e, parent);
  if (auto* m = dynamic_cast<Memo*>(&c)) return new MemoView(*m, parent);
  if (auto* l = dynamic_cast<Label*>(&c)) return new LabelView(*l, parent);
  if (auto* cb = dynamic_cast<ComboBox*>(&c)) return new ComboBoxView(*cb, parent);
  if (auto* lb = dynamic_cast<ListBox*>(&c)) return new ListBoxView(*lb, parent);
  if (auto* s = dynamic_cast<StatusBar*>(&c)) return new StatusBarView(*s, parent);
  if (auto* p = dynamic_cast<PageControl*>(&c)) return new PageControlView(*p, parent);
  // A page's widget is made without a parent and placed by the page control's view. While that
  // view is missing, the page stays outside the tabs.
  if (auto* t = dynamic_cast<TabSheet*>(&c)) {
    auto* page = new QWidget();
    auto* v = new TabSheetView(*t, page);
    if (auto* pv = dynamic_cast<PageControlView*>(ViewOf(t->Pages()))) pv->AddPage(*t, page);
    return v;
  }
  if (auto* u = dynamic_cast<UpDown*>(&c)) return new UpDownView(*u, parent);
  if (auto* b = dynamic_cast<ScrollBox*>(&c)) return new ScrollBoxView(*b, parent);
  if (dynamic_cast<Panel*>(&c)) return new PanelView(c, parent);
  if (auto* g = dynamic_cast<GroupBox*>(&c)) return new GroupBoxView(*g, parent);
  if (auto* s = dynamic_cast<Splitter*>(&c)) return new SplitterView(*s, parent);
  if (auto* p = dynamic_cast<PaintBox*>(&c)) return new PaintBoxView(*p, parent);
  if (auto* i = dynamic_cast<ImageBox*>(&c)) return new ImageBoxView(*i, parent);
  if (auto* s = dynamic_cast<ScrollBar*>(&c)) return new RangeView<QScrollBar>(*s, parent);
  if (auto* t = dynamic_cast<TrackBar*>(&c)) return new RangeView<QSlider>(*t, parent);
  return nullptr;  // image lists, dialog components: nothing to show
}

}  // namespace gui
