// Views of the list view (QTreeWidget in report mode) and the string grid (QTableView over a
// model that reads the component's cells; the first fixed row and column are the headers).
#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "gui/ViewBase.h"

namespace gui {

using namespace platform;

namespace {

// --- list view ---

Qt::Alignment ColumnAlignment(TextAlign a) {
  // Any alignment other than Right or Center falls back to left; every case is also centred
  // vertically, so the text sits in the middle of the row's height.
  switch (a) {
    case TextAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Shows a ListView as flat rows of a QTreeWidget. shown_ records which component items the rows
// stand for, so that a change of one item can be applied to its row alone.
class ListViewView : public ViewBase {
 public:
  // Each signal handler passes a user action to the component. Each one returns early while
  // syncing_ is set, so changes the view makes itself are not sent back as user actions.
  ListViewView(ListView& lv, QWidget* parent) : ViewBase(lv, new QTreeWidget(parent)) {
    auto* w = Tree();
    w->setRootIsDecorated(false);
    w->setUniformRowHeights(true);
    w->setAllColumnsShowFocus(true);
    w->setSelectionBehavior(QAbstractItemView::SelectRows);
    w->setSortingEnabled(false);
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->setIconSize(QSize(16, 16));
    w->header()->setSectionsClickable(true);
    w->header()->setSectionsMovable(false);
    w->header()->setStretchLastSection(false);
    // Both the tree and its viewport are passed to FilterInput, because in a Qt scroll area the
    // mouse events arrive at the viewport.
    FilterInput(w);
    FilterInput(w->viewport());
    // Only the first selected row is passed to the component, and an empty selection passes null.
    // SyncSelection then shows the selection the component actually kept. comp_ is tested again
    // first, since the view may lose its component during UserSelect.
    QObject::connect(w, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (!comp_ || syncing_) return;
      auto* list = static_cast<ListView*>(comp_);
      QList<QTreeWidgetItem*> sel = Tree()->selectedItems();
      ListItem* item = sel.isEmpty() ? nullptr : list->Items(Tree()->indexOfTopLevelItem(sel.front()));
      if (item != list->Selected()) list->UserSelect(item);
      if (comp_) SyncSelection();
    });
    QObject::connect(w, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int) {
      if (!comp_ || syncing_) return;
      auto* list = static_cast<ListView*>(comp_);
      // The row's index is mapped back to the component's item at that index.
      list->UserDblClick(list->Items(Tree()->indexOfTopLevelItem(it)));
    });
    // itemChanged also fires for text and icon changes. Only column 0's check state counts, and
    // the syncing_ test keeps FillItem's own setCheckState from being read as a user tick.
    QObject::connect(w, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int column) {
      if (!comp_ || syncing_ || column != 0) return;
      auto* list = static_cast<ListView*>(comp_);
      if (!list->Checkboxes()) return;
      if (ListItem* item = list->Items(Tree()->indexOfTopLevelItem(it)))
        item->SetChecked(it->checkState(0) == Qt::Checked);  // the user ticked the box
    });
    QObject::connect(w->header(), &QHeaderView::sectionClicked, this, [this](int c) {
      if (comp_ && !syncing_) static_cast<ListView*>(comp_)->UserColumnClick(c);
    });
    // The guard keeps syncing_ set while the component takes the width, so any header signals that
    // follow are not read as further user resizes. The pixel width is converted back to component
    // units through the layout scale.
    QObject::connect(w->header(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
      if (!comp_ || syncing_) return;
      SyncGuard guard(*this);
      auto* list = static_cast<ListView*>(comp_);
      if (c < list->ColumnCount()) list->SetColumnWidth(c, Scale().FromX(size, list->Column(c).Width));
    });
  }
  QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(widget_.data()); }

 protected:
  // Double clicks are reported through the itemDoubleClicked handler in the constructor.
  bool OwnDoubleClick() const override { return true; }
  // The loop fills at least one column, so items still show when the list defines no columns.
  // Alignment is set only for columns the list defines. Clearing CheckStateRole when checkboxes
  // are off removes the box, because Qt draws a box only when that role holds a value.
  void FillItem(QTreeWidgetItem* qi, const ListItem& item) {
    auto* list = static_cast<ListView*>(comp_);
    int cols = std::max(1, list->ColumnCount());
    for (int c = 0; c < cols; ++c) {
      qi->setText(c, ToQt(item.ColumnText(c)));
      // A text its column cuts (a long message) shows whole as the tip.
      qi->setToolTip(c, qi->text(c));
      if (c < list->ColumnCount()) qi->setTextAlignment(c, ColumnAlignment(list->Column(c).Alignment));
    }
    qi->setIcon(0, IconOf(list->SmallImages(), item.ImageIndex()));
    if (list->Checkboxes()) qi->setCheckState(0, item.Checked() ? Qt::Checked : Qt::Unchecked);
    else qi->setData(0, Qt::CheckStateRole, QVariant());
  }
  // Items were added, removed or reordered. One insertion or removal (a new message, say)
  // touches one row; anything else builds the rows again.
  void ItemsChanged() {
    // Compares the component's items with shown_. When exactly one item was inserted or removed,
    // only that row changes. Example: shown_ [A,B,C] and now [A,X,B,C] differ first at i=1. The
    // shorter list from index 1, [B,C], equals the longer one from index 2, so X is inserted as
    // row 1.
    auto* list = static_cast<ListView*>(comp_);
    auto* w = Tree();
    std::vector<const ListItem*> now;
    now.reserve(std::size_t(list->Count()));
    for (int i = 0; i < list->Count(); ++i) now.push_back(list->Items(i));
    // The fast path needs shown_ to match the tree's rows one for one; otherwise row indexes could
    // point at the wrong rows.
    if (int(shown_.size()) == w->topLevelItemCount()) {
      if (now.size() == shown_.size() + 1 || now.size() + 1 == shown_.size()) {
        bool inserted = now.size() > shown_.size();
        const auto& longer = inserted ? now : shown_;
        const auto& shorter = inserted ? shown_ : now;
        std::size_t i = 0;
        while (i < shorter.size() && shorter[i] == longer[i]) ++i;
        // The rest of the shorter list must equal the longer list shifted by one. If it does not,
        // two or more places changed and the rows are rebuilt.
        if (std::equal(shorter.begin() + long(i), shorter.end(), longer.begin() + long(i) + 1)) {
          if (inserted) {
            auto* qi = new QTreeWidgetItem();
            FillItem(qi, *now[i]);
            w->insertTopLevelItem(int(i), qi);
          } else {
            // takeTopLevelItem hands the removed item to the caller, so it is deleted here.
            delete w->takeTopLevelItem(int(i));
          }
          shown_ = std::move(now);
          SyncSelection();
          return;
        }
      }
    }
    Rebuild();
  }
  // Rebuilds every row from scratch and refreshes shown_. It also takes its icon size from the
  // list's SmallImages, with the height clamped to at least 1.
  void Rebuild() {
    auto* list = static_cast<ListView*>(comp_);
    auto* w = Tree();
    // The pictures at their own size (a relation's formula is a line of text, not a 16-pixel
    // icon).
    if (const platform::ImageList* images = list->SmallImages(); images && images->ImageWidth() > 0)
      w->setIconSize(QSize(images->ImageWidth(), std::max(images->ImageHeight(), 1)));
    // clear deletes every existing row item.
    w->clear();
    shown_.clear();
    for (int i = 0; i < list->Count(); ++i) shown_.push_back(list->Items(i));
    QList<QTreeWidgetItem*> items;
    items.reserve(list->Count());
    for (int i = 0; i < list->Count(); ++i) {
      auto* qi = new QTreeWidgetItem();
      FillItem(qi, *list->Items(i));
      items.push_back(qi);
    }
    // All rows are added in one call rather than one insertion each.
    w->addTopLevelItems(items);
    SyncSelection();
  }
  // Copies each item's Selected flag to its row, under the guard so the tree's selection signal is
  // not passed back as a user selection. Both loops are bounded by the row count as well as the
  // item count, in case the two differ.
  void SyncSelection() {
    auto* list = static_cast<ListView*>(comp_);
    auto* w = Tree();
    SyncGuard guard(*this);
    for (int i = 0; i < list->Count() && i < w->topLevelItemCount(); ++i)
      w->topLevelItem(i)->setSelected(list->Items(i)->Selected());
    if (ListItem* f = list->ItemFocused(); f && f->Index() >= 0 && f->Index() < w->topLevelItemCount())
      w->setCurrentItem(w->topLevelItem(f->Index()), 0, QItemSelectionModel::NoUpdate);
  }
  // Copies captions, scaled widths and alignments to the header. The tree keeps at least one
  // column, and its header is hidden while the list has none.
  void Columns() {
    auto* list = static_cast<ListView*>(comp_);
    auto* w = Tree();
    w->setColumnCount(std::max(1, list->ColumnCount()));
    QStringList labels;
    for (int c = 0; c < list->ColumnCount(); ++c) labels << ToQt(list->Column(c).Caption);
    w->setHeaderLabels(labels);
    const LayoutScale sc = Scale();
    for (int c = 0; c < list->ColumnCount(); ++c) {
      w->setColumnWidth(c, sc.X(list->Column(c).Width));
      w->headerItem()->setTextAlignment(c, ColumnAlignment(list->Column(c).Alignment));
    }
    w->setHeaderHidden(list->ColumnCount() == 0);
  }
  // Only the row argument is used. If the row is out of range, the counts differ, or the row shows
  // a different item than the component holds at that index, the whole item list is compared again
  // instead.
  void ApplyCell(int, int row) override {
    auto* list = static_cast<ListView*>(comp_);
    auto* w = Tree();
    if (row < 0 || row >= list->Count() || w->topLevelItemCount() != list->Count() ||
        shown_[std::size_t(row)] != list->Items(row)) {
      ItemsChanged();
      return;
    }
    FillItem(w->topLevelItem(row), *list->Items(row));
    SyncSelection();
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    auto* list = static_cast<ListView*>(comp_);
    auto* w = Tree();
    switch (what) {
      case Property::Columns: Columns(); break;
      case Property::Items: ItemsChanged(); break;
      // A new image list can change the icon size, which Rebuild sets before it refills the rows.
      case Property::Images: Rebuild(); break;
      case Property::Selection: SyncSelection(); break;
      case Property::Style:
      case Property::ReadOnly: {
        w->setSelectionMode(list->MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
        // Without HideSelection the selection shows as strongly when the list has no focus.
        QPalette pal = w->palette();
        // The inactive highlight colours are taken from the style's standard palette. With
        // HideSelection they are set to the base and text colours, so a list without focus shows
        // no selection.
        const QPalette base = w->style()->standardPalette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
          pal.setColor(QPalette::Inactive, role,
                       list->HideSelection() ? (role == QPalette::Highlight ? base.color(QPalette::Active, QPalette::Base)
                                                                            : base.color(QPalette::Active, QPalette::Text))
                                             : base.color(QPalette::Active, role));
        w->setPalette(pal);
        // With GridLines, each item draws only its right and bottom border, which together form
        // the lines between cells.
        w->setStyleSheet(list->GridLines() ? QStringLiteral("QTreeView::item { border: 1px solid #d4d4d4; border-top: none; border-left: none; }")
                                           : QString());
        break;
      }
      case Property::Color: {
        // At clBtnFace the palette is left untouched, so the tree keeps its own base colour.
        if (list->Color() != clBtnFace) {
          QPalette pal = w->palette();
          pal.setColor(QPalette::Base, ToQColor(list->Color()));
          w->setPalette(pal);
        }
        break;
      }
      default: break;
    }
  }
  void Request(platform::Request what, int x, int y) override {
    // A Repaint request with a valid row index in y scrolls that row into view and goes no
    // further. Any other request goes to the base class.
    if (what == platform::Request::Repaint && y >= 0 && y < Tree()->topLevelItemCount()) {
      Tree()->scrollToItem(Tree()->topLevelItem(y));
      return;
    }
    ViewBase::Request(what, x, y);
  }
  std::vector<const ListItem*> shown_;  // the component's items the rows show, in order
};

// --- string grid ---

class GridModel : public QAbstractTableModel {
 public:
  // Presents the grid's cells to a QTableView. At most one fixed row and one fixed column become
  // the table's headers; every other cell is a model cell. Example: with FixedRows 2, grid row 0
  // is the header, grid row 1 is model row 0, and flags marks it as enabled but not selectable.
  explicit GridModel(StringGrid* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}
  // Once the pointer is cleared, every method reports no rows, no columns and no data.
  void Forget() { grid_ = nullptr; }
  int HeaderRows() const { return grid_ && grid_->FixedRows() >= 1 ? 1 : 0; }
  int HeaderCols() const { return grid_ && grid_->FixedCols() >= 1 ? 1 : 0; }
  // Model column to grid column. With a fixed column, model column 0 is grid column 1.
  int GridCol(int column) const { return column + HeaderCols(); }
  int GridRow(int row) const { return row + HeaderRows(); }

  // Row and column counts exclude the header row and column and never go below 0. Only the root
  // has children, so the table is flat.
  int rowCount(const QModelIndex& parent) const override {
    return grid_ && !parent.isValid() ? std::max(0, grid_->RowCount() - HeaderRows()) : 0;
  }
  int columnCount(const QModelIndex& parent) const override {
    return grid_ && !parent.isValid() ? std::max(0, grid_->ColCount() - HeaderCols()) : 0;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!grid_ || !index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return ToQt(grid_->Cells(GridCol(index.column()), GridRow(index.row())));
    return {};
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!grid_ || !index.isValid() || role != Qt::EditRole) return false;
    // The edit goes to the component through UserSetEditText, and true is returned whatever the
    // component does with it.
    grid_->UserSetEditText(GridCol(index.column()), GridRow(index.row()), FromQt(value.toString()));
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!grid_ || !index.isValid()) return Qt::NoItemFlags;
    int c = GridCol(index.column()), r = GridRow(index.row());
    // Fixed cells beyond the header row and column can be enabled but never selected or edited.
    if (c < grid_->FixedCols() || r < grid_->FixedRows()) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->HasOption(goEditing)) f |= Qt::ItemIsEditable;
    return f;
  }
  // Whether a column title shows cut at its column's present width (the view tells).
  std::function<bool(int section, const QString& text)> TitleCut;
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    // The tooltip for a column title is given only when TitleCut reports it cut at its present
    // width.
    if (grid_ && role == Qt::ToolTipRole && o == Qt::Horizontal && HeaderRows()) {
      // A title too long for its column shows whole as its tip.
      const QString text = ToQt(grid_->Cells(GridCol(section), 0));
      return TitleCut && TitleCut(section, text) ? QVariant(text) : QVariant();
    }
    if (!grid_ || role != Qt::DisplayRole) return {};
    // The header texts are row 0 for columns and column 0 for rows of the grid; without a header
    // that side shows nothing.
    if (o == Qt::Horizontal) return HeaderRows() ? ToQt(grid_->Cells(GridCol(section), 0)) : QVariant();
    return HeaderCols() ? ToQt(grid_->Cells(0, GridRow(section))) : QVariant();
  }
  // An empty reset is enough to make the views read every count and cell again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void AllChanged() {
    // dataChanged is emitted only for a non-empty table, since index(-1, …) would be invalid.
    if (rowCount({}) > 0 && columnCount({}) > 0)
      emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount({}) - 1));
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount({}) - 1));
  }
  // Grid coordinates become model coordinates. Example: with one header row and one header column,
  // CellChanged(3, 0) gives c=2, r=-1, so horizontal header section 2 changes. The corner cell
  // (both negative) and cells out of range emit nothing.
  void CellChanged(int col, int row) {
    int c = col - HeaderCols(), r = row - HeaderRows();
    if (r < 0 && c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
    else if (c < 0 && r >= 0) emit headerDataChanged(Qt::Vertical, r, r);
    else if (r >= 0 && c >= 0 && r < rowCount({}) && c < columnCount({})) emit dataChanged(index(r, c), index(r, c));
  }

 private:
  StringGrid* grid_;
};

// Paints each cell as the grid's draw-cell handler wants it. A text too long for its cell is
// shortened with "…", never cut silently (ElideCellText).
class GridDelegate : public QStyledItemDelegate {
 public:
  // grid is set by GridView and cleared when the grid goes; scale is refreshed by each Geometry
  // call.
  GridDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  StringGrid* grid = nullptr;
  LayoutScale scale;

  // How the cell at index is drawn in the rectangle rect (the handler's colours and text).
  CellDrawInfo DrawInfo(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Fills in the default drawing for a cell and then lets the grid's DrawCell handler change it.
    // Background goes by precedence: fixed cells use FixedColor, then selected cells the palette
    // highlight, then clBtnFace maps to clWindow, otherwise the grid's Color. The highlighted text
    // colour applies only to selected cells that are not fixed.
    int c = model_->GridCol(index.column()), r = model_->GridRow(index.row());
    CellDrawInfo info;
    info.CellRect = grid->CellRect(c, r);
    bool fixed = c < grid->FixedCols() || r < grid->FixedRows();
    bool selected = option.state & QStyle::State_Selected;
    info.State = (fixed ? gdFixed : 0) | (selected ? gdSelected : 0) |
                 (c == grid->Col() && r == grid->Row() ? gdFocused : 0);
    info.Text = grid->Cells(c, r);
    const QPalette& pal = option.palette;
    info.Background = fixed ? grid->FixedColor()
                      : selected ? FromQColor(pal.color(QPalette::Highlight))
                      : grid->Color() == clBtnFace ? clWindow : grid->Color();
    info.TextColor = selected && !fixed ? FromQColor(pal.color(QPalette::HighlightedText)) : grid->Font().Color;
    grid->DrawCell(c, r, info);
    return info;
  }
  QRect TextRect(const QRect& cell, const CellDrawInfo& info) const {
    // Only the left and top edges move, by the handler's scaled TextDx and TextDy.
    return cell.adjusted(scale.X(info.TextDx), scale.Y(info.TextDy), 0, 0);
  }
  // The text as it shows in a cell of that rectangle.
  QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // This uses the same DrawInfo, text rectangle and width less one as paint, so the text it
    // returns matches what paint draws. It also runs the grid's draw handler.
    const CellDrawInfo info = DrawInfo(option, index);
    return ElideCellText(ToQt(info.Text), QFontMetrics(option.font), TextRect(option.rect, info).width() - 1);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Without a grid (after it has gone) the standard delegate paints the cell.
    if (!grid) return QStyledItemDelegate::paint(p, option, index);
    const CellDrawInfo info = DrawInfo(option, index);
    // save and restore keep the pen and font set for this cell from reaching the next one.
    p->save();
    p->fillRect(option.rect, ToQColor(info.Background));
    p->setPen(ToQColor(info.TextColor));
    p->setFont(option.font);
    const QRect tr = TextRect(option.rect, info);
    p->drawText(tr, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                ElideCellText(ToQt(info.Text), QFontMetrics(option.font), tr.width() - 1));
    p->restore();
  }

 private:
  GridModel* model_;
};

// A table that tells its view when it has been shown: Qt then scrolls to its current cell, and
// the grid's own scroll position must be put back.
class GridTable : public QTableView {
 public:
  using QTableView::QTableView;
  std::function<void()> AfterShow;

 protected:
  bool event(QEvent* e) override {
    // The base class handles the event first, so Qt's own scroll to the current cell on show has
    // already happened when AfterShow puts the grid's scroll position back.
    const bool r = QTableView::event(e);
    if (e->type() == QEvent::Show && AfterShow) AfterShow();
    return r;
  }
};

// Shows a StringGrid through GridTable, GridModel and GridDelegate. widened_ and user_sized_
// decide each column's shown width when the grid fits its columns to its values.
class GridView : public ViewBase {
 public:
  GridView(StringGrid& g, QWidget* parent) : ViewBase(g, new GridTable(parent)) {
    auto* w = Table();
    static_cast<GridTable*>(w)->AfterShow = [this] {
      if (comp_) Scroll();
    };
    model_ = new GridModel(&g, w);
    // Asks the style how wide a header section showing text must be, and compares that with the
    // section's present width.
    model_->TitleCut = [this](int section, const QString& text) {
      QHeaderView* h = Table()->horizontalHeader();
      QStyleOptionHeader opt;
      opt.initFrom(h);
      opt.text = text;
      const int need = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
      return need > h->sectionSize(section);
    };
    delegate_ = new GridDelegate(model_, w);
    delegate_->grid = &g;
    w->setModel(model_);
    w->setItemDelegate(delegate_);
    w->setWordWrap(false);
    // A minimum section size of 1 keeps Qt from enlarging the small widths and heights the grid
    // asks for.
    w->horizontalHeader()->setMinimumSectionSize(1);
    w->verticalHeader()->setMinimumSectionSize(1);
    w->horizontalHeader()->setHighlightSections(false);
    w->verticalHeader()->setHighlightSections(false);
    w->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    w->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FilterInput(w);
    FilterInput(w->viewport());
    // The table's corner button is taken as the first QAbstractButton child. eventFilter paints
    // grid cell (0,0) on it.
    if (auto* corner = w->findChild<QAbstractButton*>()) {
      corner_ = corner;
      corner->installEventFilter(this);
    }
    // Connect runs after setModel, because setModel gives the table a new selection model and the
    // signals must come from that one.
    Connect();
  }
  ~GridView() override {
    // The model and delegate belong to the table widget, not to this view, so they are told to
    // stop reading the grid.
    if (model_) model_->Forget();
    if (delegate_) delegate_->grid = nullptr;
  }
  QTableView* Table() const { return static_cast<QTableView*>(widget_.data()); }
  StringGrid* Grid() const { return static_cast<StringGrid*>(comp_); }

  void Detached(Component& c) override {
    if (model_) model_->Forget();
    if (delegate_) delegate_->grid = nullptr;
    ViewBase::Detached(c);
  }

 protected:
  void Connect() {
    auto* w = Table();
    // A change to the grid's current cell is reported only when it differs from the component's.
    // SyncCurrent then shows the cell the component actually made current.
    QObject::connect(w->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex& cur, const QModelIndex&) {
                       if (!comp_ || syncing_ || !cur.isValid()) return;
                       int c = model_->GridCol(cur.column()), r = model_->GridRow(cur.row());
                       if (c == Grid()->Col() && r == Grid()->Row()) return;
                       Grid()->UserSelectCell(c, r);
                       if (comp_) SyncCurrent();
                     });
    // Reports the bounding rectangle of a selection of two or more cells as a range. Example: the
    // selection covers columns 2..4 and rows 3..5 with the current cell at (2,5). Column 2 is
    // Left, so the anchor column is 4; row 5 is not Top, so the anchor row is 3. The call is
    // UserSelectRange(4, 3, 2, 5).
    QObject::connect(w->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection&, const QItemSelection&) {
                       if (!comp_ || syncing_ || !Grid()->HasOption(goRangeSelect)) return;
                       QModelIndexList sel = Table()->selectionModel()->selectedIndexes();
                       if (sel.size() < 2) return;
                       GridRect r{INT32_MAX, INT32_MAX, -1, -1};
                       for (const QModelIndex& i : sel) {
                         r.Left = std::min(r.Left, model_->GridCol(i.column()));
                         r.Right = std::max(r.Right, model_->GridCol(i.column()));
                         r.Top = std::min(r.Top, model_->GridRow(i.row()));
                         r.Bottom = std::max(r.Bottom, model_->GridRow(i.row()));
                       }
                       SyncGuard guard(*this);
                       // The current cell is the end the user dragged to; the anchor the other.
                       QModelIndex cur = Table()->selectionModel()->currentIndex();
                       int cc = cur.isValid() ? model_->GridCol(cur.column()) : r.Right;
                       int cr = cur.isValid() ? model_->GridRow(cur.row()) : r.Bottom;
                       Grid()->UserSelectRange(cc == r.Left ? r.Right : r.Left, cr == r.Top ? r.Bottom : r.Top,
                                               cc, cr);
                     });
    QObject::connect(w->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int size) {
      if (!comp_ || syncing_) return;
      SyncGuard guard(*this);
      // The user's width: it is the column's own from now on (also when it was widened).
      const int col = model_->GridCol(s);
      // Once resized by the user, a column is left out of every later fit in FitColumns and
      // FitCell.
      widened_.erase(col);
      user_sized_.insert(col);
      Grid()->SetColWidths(col, Scale().FromX(size, Grid()->ColWidths(col)));
    });
    QObject::connect(w->verticalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int size) {
      if (!comp_ || syncing_) return;
      SyncGuard guard(*this);
      const int row = model_->GridRow(s);
      Grid()->SetRowHeights(row, Scale().FromY(size, Grid()->RowHeights(row)));
    });
    QObject::connect(w->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
      if (!comp_ || syncing_) return;
      // Qt's visual move is undone, and the component is asked to move the column itself. Its data
      // then comes back through the model in the new order.
      Revert(Table()->horizontalHeader(), from, to);
      Grid()->UserMoveColumn(from + model_->HeaderCols(), to + model_->HeaderCols());
    });
    QObject::connect(w->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
      if (!comp_ || syncing_) return;
      Revert(Table()->verticalHeader(), from, to);
      Grid()->UserMoveRow(from + model_->HeaderRows(), to + model_->HeaderRows());
    });
    // Reads the grid cell at the view's top-left. columnAt and rowAt give -1 when no cell is
    // there, and the component's own value is then kept. Only an actual change is reported.
    auto scrolled = [this](int) {
      if (!comp_ || syncing_) return;
      int c = Table()->columnAt(0), r = Table()->rowAt(0);
      int left = c < 0 ? Grid()->LeftCol() : model_->GridCol(c);
      int top = r < 0 ? Grid()->TopRow() : model_->GridRow(r);
      if (left == Grid()->LeftCol() && top == Grid()->TopRow()) return;
      SyncGuard guard(*this);
      Grid()->UserScroll(left, top);
    };
    QObject::connect(w->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
  }
  void Revert(QHeaderView* h, int from, int to) {
    SyncGuard guard(*this);
    // Moves the section back under the guard, so the sectionMoved signal this raises is ignored.
    h->moveSection(to, from);
  }
  // Applies the grid's options and sizes to the table. The headers show only where the model has
  // them, and their width and height come from grid column 0 and row 0.
  void Geometry() {
    StringGrid* g = Grid();
    auto* w = Table();
    delegate_->scale = Scale();
    bool hr = model_->HeaderRows(), hc = model_->HeaderCols();
    w->horizontalHeader()->setVisible(hr);
    w->verticalHeader()->setVisible(hc);
    w->horizontalHeader()->setSectionsMovable(g->HasOption(goColMoving));
    w->verticalHeader()->setSectionsMovable(g->HasOption(goRowMoving));
    w->horizontalHeader()->setSectionResizeMode(g->HasOption(goColSizing) ? QHeaderView::Interactive
                                                                           : QHeaderView::Fixed);
    w->verticalHeader()->setSectionResizeMode(g->HasOption(goRowSizing) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed);
    const LayoutScale sc = Scale();
    w->verticalHeader()->setDefaultSectionSize(sc.Y(g->DefaultRowHeight()));
    // Widths go through ShownWidth, so a column widened to fit its values keeps that width.
    for (int c = 0; c < model_->columnCount({}); ++c) w->setColumnWidth(c, ShownWidth(model_->GridCol(c)));
    for (int r = 0; r < model_->rowCount({}); ++r) {
      int h = sc.Y(g->RowHeights(model_->GridRow(r)));
      // A row height is set only where it differs from the table's.
      if (w->rowHeight(r) != h) w->setRowHeight(r, h);
    }
    if (hc) w->verticalHeader()->setFixedWidth(sc.X(g->ColWidths(0)));
    if (hr) w->horizontalHeader()->setFixedHeight(sc.Y(g->RowHeights(0)));
    // Grid lines show only for a positive line width and at least one of the two line options.
    w->setShowGrid(g->GridLineWidth() > 0 && (g->HasOption(goVertLine) || g->HasOption(goHorzLine)));
    w->setSelectionBehavior(g->HasOption(goRowSelect) ? QAbstractItemView::SelectRows
                                                      : QAbstractItemView::SelectItems);
    // Range selection is offered only when rows are not selected whole.
    w->setSelectionMode(g->HasOption(goRangeSelect) && !g->HasOption(goRowSelect)
                            ? QAbstractItemView::ContiguousSelection
                            : QAbstractItemView::SingleSelection);
    QAbstractItemView::EditTriggers t = QAbstractItemView::NoEditTriggers;
    if (g->HasOption(goEditing)) {
      t = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
          QAbstractItemView::AnyKeyPressed;
      if (g->HasOption(goAlwaysShowEditor)) t |= QAbstractItemView::CurrentChanged;
    }
    w->setEditTriggers(t);
  }
  void SyncCurrent() {
    StringGrid* g = Grid();
    auto* w = Table();
    SyncGuard guard(*this);
    // A current cell or selection corner in a header row or column gives a negative model row or
    // column. The index is then invalid and is skipped.
    QModelIndex cur = model_->index(g->Row() - model_->HeaderRows(), g->Col() - model_->HeaderCols());
    const GridRect& s = g->Selection();
    QModelIndex a = model_->index(s.Top - model_->HeaderRows(), s.Left - model_->HeaderCols());
    QModelIndex b = model_->index(s.Bottom - model_->HeaderRows(), s.Right - model_->HeaderCols());
    // Moving Qt's current index scrolls the view; the grid's own LeftCol and TopRow say where
    // it stands, so a program's change of the current cell leaves the scroll position alone.
    const int hs = w->horizontalScrollBar()->value(), vs = w->verticalScrollBar()->value();
    if (cur.isValid()) w->selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
    w->horizontalScrollBar()->setValue(hs);
    w->verticalScrollBar()->setValue(vs);
    if (a.isValid() && b.isValid())
      w->selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect |
                                                            (g->HasOption(goRowSelect) ? QItemSelectionModel::Rows
                                                                                       : QItemSelectionModel::NoUpdate));
  }
  void Scroll() {
    StringGrid* g = Grid();
    // TopRow and LeftCol are clamped to the first model cell. Example: with one header row, TopRow
    // 5 puts model row 4 at the top.
    QModelIndex i = model_->index(std::max(0, g->TopRow() - model_->HeaderRows()),
                                  std::max(0, g->LeftCol() - model_->HeaderCols()));
    if (i.isValid()) Table()->scrollTo(i, QAbstractItemView::PositionAtTop);
  }
  // A column's width on screen: its own, or the wider width a calculation's texts asked for.
  int ShownWidth(int col) const {
    // widened_ can only make a column wider than its own scaled width, never narrower.
    const int own = Scale().X(Grid()->ColWidths(col));
    auto it = widened_.find(col);
    return it == widened_.end() ? own : std::max(own, it->second);
  }
  // A grid that fits its columns to its values: each column at least as wide as its widest
  // value or title, at most a third of the grid's width (where the grid has one yet).
  int ValueWidth(const QFontMetrics& fm, const std::string& text) const {
    // An empty text needs no width. Otherwise the padding matches WidenColumns: twice the scaled
    // text offset plus 4.
    return text.empty() ? 0 : fm.horizontalAdvance(ToQt(text)) + 2 * Scale().X(2) + 4;
  }
  int FitCap() const {
    const int w = Table()->width();
    // A table narrower than 60 pixels (one not yet laid out) gives no cap at all.
    return w >= 60 ? w / 3 : std::numeric_limits<int>::max();
  }
  // The width column col is fitted to from a width its values need.
  void FitWidth(int col, int need) {
    // Example: a table 600 wide caps the need at 200. A need of 250 becomes 200, and if the
    // column's own width is 64, widened_ takes 200. A need at or below the own width removes the
    // entry.
    need = std::min(need, FitCap());
    if (need > Scale().X(Grid()->ColWidths(col))) widened_[col] = need;
    else widened_.erase(col);
  }
  // Measures every row of each column the user has not sized, using the header font for the header
  // row. Only widened_ changes here; Geometry applies the widths afterwards.
  void FitColumns() {
    StringGrid* g = Grid();
    if (!g->FitColumnsToValues()) return;
    const QFontMetrics fm(Table()->font());
    const QFontMetrics headFm(Table()->horizontalHeader()->font());
    for (int col = model_->HeaderCols(); col < g->ColCount(); ++col) {
      if (user_sized_.count(col)) continue;
      int need = 0;
      // The title too: a record column is named after its substance and column ("CaCO3 (s) | out").
      for (int r = 0; r < g->RowCount(); ++r)
        need = std::max(need, ValueWidth(r < model_->HeaderRows() ? headFm : fm, g->Cells(col, r)));
      FitWidth(col, need);
    }
  }
  // One cell changed: its column grows when the value needs it.
  void FitCell(int col, int row) {
    StringGrid* g = Grid();
    // A single cell can only widen its column, never narrow it. Header cells, columns the user
    // sized and grids that do not fit their columns are skipped.
    if (!g->FitColumnsToValues() || row < model_->HeaderRows() || col < model_->HeaderCols() || user_sized_.count(col))
      return;
    const int need = std::min(ValueWidth(QFontMetrics(Table()->font()), g->Cells(col, row)), FitCap());
    if (need <= ShownWidth(col)) return;
    FitWidth(col, need);
    // The width is set directly, since this path does not run Geometry.
    if (col - model_->HeaderCols() < model_->columnCount({})) Table()->setColumnWidth(col - model_->HeaderCols(), ShownWidth(col));
  }

  // Columns first..last widen to their widest text (header included).
  void WidenColumns(int first, int last) {
    // Unlike FitColumns, this applies no cap and ignores both FitColumnsToValues and user_sized_.
    // The widths are set under the guard so that sectionResized does not mark these columns as
    // sized by the user.
    StringGrid* g = Grid();
    auto* w = Table();
    const QFontMetrics cellFm(w->font());
    const QFontMetrics headFm(w->horizontalHeader()->font());
    const LayoutScale sc = Scale();
    SyncGuard guard(*this);
    for (int col = std::max(first, model_->HeaderCols()); col <= last && col < g->ColCount(); ++col) {
      int need = 0;
      for (int r = 0; r < g->RowCount(); ++r) {
        const QFontMetrics& fm = r < model_->HeaderRows() ? headFm : cellFm;
        need = std::max(need, fm.horizontalAdvance(ToQt(g->Cells(col, r))));
      }
      need += 2 * sc.X(2) + 4;  // the text's offset in the cell, and room for the grid line
      if (need > sc.X(g->ColWidths(col))) widened_[col] = need;
      else widened_.erase(col);
      w->setColumnWidth(col - model_->HeaderCols(), ShownWidth(col));
    }
  }

 public:
  // The text the cell shows at its present width.
  QString ShownCellText(int col, int row) const {
    // Cells in the header row or column, or out of range, have no model index and return their
    // full text. Otherwise an option like the table's own is built, sized to the cell.
    QModelIndex i = model_->index(row - model_->HeaderRows(), col - model_->HeaderCols());
    if (!i.isValid()) return ToQt(Grid()->Cells(col, row));
    QStyleOptionViewItem option;
    option.initFrom(Table()->viewport());
    option.font = Table()->font();
    option.rect = QRect(0, 0, Table()->columnWidth(i.column()), Table()->rowHeight(i.row()));
    return delegate_->ShownText(option, i);
  }

 protected:
  void ApplyCell(int col, int row) override {
    model_->CellChanged(col, row);
    FitCell(col, row);
  }
  void Apply(Property what) override {
    ViewBase::Apply(what);
    switch (what) {
      case Property::ColCount:
      case Property::RowCount:
      case Property::FixedCols:
      case Property::FixedRows:
        // The model is reset first, so the counts Geometry and SyncCurrent read are the new ones.
        model_->Reset();
        // Rows added are empty: only fewer rows or other columns ask for a new fit.
        if (what != Property::RowCount || Grid()->RowCount() < fitted_rows_) FitColumns();
        // The row count is recorded even when no fit ran, for the next RowCount comparison.
        fitted_rows_ = Grid()->RowCount();
        Geometry();
        SyncCurrent();
        break;
      case Property::Cells:
        model_->AllChanged();
        // Every cell may have changed, so the columns are fitted again from all values.
        FitColumns();
        Geometry();
        break;
      case Property::ColWidths:
      case Property::DefaultColWidth:
        FitColumns();
        Geometry();
        break;
      case Property::RowHeights:
      case Property::DefaultRowHeight:
      case Property::Options:
        Geometry();
        break;
      case Property::Color:
      case Property::Font:
        // Colour and font are read by the delegate while painting, so a repaint is enough.
        Table()->viewport()->update();
        break;
      case Property::CurrentCell:
      case Property::Selection: SyncCurrent(); break;
      case Property::ScrollPosition: Scroll(); break;
      case Property::Style:
        Geometry();  // the grid line width
        // In editor mode the editor is opened on the current cell after the style change.
        if (Grid()->EditorMode() && Table()->currentIndex().isValid()) Table()->edit(Table()->currentIndex());
        break;
      default: break;
    }
  }
  void Request(platform::Request what, int x, int y) override {
    // x is the first grid column and y the last.
    if (what == platform::Request::WidenColumns) WidenColumns(x, y);
    else ViewBase::Request(what, x, y);
  }
  // The component's cell geometry: a point in a Qt cell lands in the same cell of the grid.
  QPoint MapMouse(QObject* watched, const QPoint& pos) override {
    // Turns a point in a Qt cell into the same relative point in the grid's cell, dividing the
    // offset by the scale and clamping it inside the cell. Example: at scale 1.5, a point 30
    // pixels into the cell gives dx 20; in a cell 15 units wide it becomes Left + 14.
    auto* w = Table();
    if (watched == w->viewport()) {
      QModelIndex i = w->indexAt(pos);
      if (i.isValid()) {
        Rect cr = Grid()->CellRect(model_->GridCol(i.column()), model_->GridRow(i.row()));
        QRect vr = w->visualRect(i);
        const LayoutScale sc = Scale();
        const int dx = int((pos.x() - vr.left()) / sc.x), dy = int((pos.y() - vr.top()) / sc.y);
        if (cr.Width() > 0 && cr.Height() > 0)
          return QPoint(cr.Left + std::min(dx, cr.Width() - 1), cr.Top + std::min(dy, cr.Height() - 1));
      }
    }
    return ViewBase::MapMouse(watched, pos);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A fitted grid of another width has another cap for its columns.
    if (watched == widget_ && event->type() == QEvent::Resize && comp_ && Grid()->FitColumnsToValues() &&
        Table()->width() != fitted_width_) {
      fitted_width_ = Table()->width();
      SyncGuard guard(*this);
      FitColumns();
      Geometry();
    }
    // Paints grid cell (0,0) as a header section on the corner button. Returning true skips the
    // button's own painting.
    if (watched == corner_ && event->type() == QEvent::Paint && comp_) {
      auto* button = static_cast<QAbstractButton*>(watched);
      QStyleOptionHeader opt;
      opt.initFrom(button);
      opt.rect = button->rect();
      opt.position = QStyleOptionHeader::OnlyOneSection;
      opt.text = ToQt(Grid()->Cells(0, 0));
      opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      QStylePainter painter(button);
      painter.drawControl(QStyle::CE_Header, opt);
      return true;
    }
    return ViewBase::eventFilter(watched, event);
  }

  // Guarded pointers, so a model or delegate already destroyed with the table reads as null.
  QPointer<GridModel> model_;
  QPointer<GridDelegate> delegate_;
  std::map<int, int> widened_;  // grid column -> width in pixels its texts asked for
  std::set<int> user_sized_;     // grid columns the user gave a width: never fitted again
  int fitted_width_ = -1;        // the grid's width when its columns were last fitted
  int fitted_rows_ = 0;          // ... and its row count
  QPointer<QObject> corner_;  // compared only (no cast while it is being destroyed)
};

}  // namespace

// Text that fits is returned as is. Text that is not a number (optionally signed, with an optional
// exponent, spaces allowed at either end) is cut at its right end.
QString ElideCellText(const QString& text, const QFontMetrics& fm, int width) {
  if (fm.horizontalAdvance(text) <= width) return text;
  static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return fm.elidedText(text, Qt::ElideRight, width);
  // A number keeps its exponent: the mantissa gives way in its middle.
  const QString ellipsis = QString(QChar(0x2026));
  const QString exponent = m.captured(2);
  if (exponent.isEmpty()) {
    // A decimal fraction gives way at its last digits while its whole part stays, so that its
    // size still reads right (0.00015476749: "0.0001547…"); a number too long for that gives
    // way in its middle.
    const QString t = text.trimmed();
    const int point = int(t.indexOf(QLatin1Char('.')));
    // n stops at point + 2, so at least one digit after the point stays. Example: "0.00015476749"
    // has its point at 1, so the loop tries left(12) down to left(3), "0.0", each followed by "…".
    // A number with no point skips the loop.
    for (int n = int(t.size()) - 1; point >= 0 && n > point + 1; --n) {
      const QString shown = t.left(n) + ellipsis;
      if (fm.horizontalAdvance(shown) <= width) return shown;
    }
    return fm.elidedText(text, Qt::ElideMiddle, width);
  }
  const QString tail = ellipsis + exponent;
  // The mantissa is the trimmed text without its exponent. Example: for "1.23456e-10" the exponent
  // is "e-10", so the loop tries "1.2345…e-10" down to "1…e-10".
  const QString mantissa = text.trimmed().left(text.trimmed().size() - exponent.size());
  for (int n = int(mantissa.size()) - 1; n > 0; --n) {
    const QString shown = mantissa.left(n) + tail;
    if (fm.horizontalAdvance(shown) <= width) return shown;
  }
  // When no digit fits, "…" and the exponent are shown alone, or cut from the left when even they
  // are too wide.
  return fm.horizontalAdvance(tail) <= width ? tail : fm.elidedText(tail, Qt::ElideLeft, width);
}

std::string GridCellShownText(const StringGrid* grid, int col, int row) {
  // An empty string is returned when the grid has no GridView.
  auto* v = dynamic_cast<GridView*>(ViewOf(grid));
  return v ? FromQt(v->ShownCellText(col, row)) : std::string();
}

// Components that are neither a ListView nor a StringGrid get no view, and null is returned.
ViewBase* CreateItemView(Component& c, QWidget* parent) {
  if (auto* lv = dynamic_cast<ListView*>(&c)) return new ListViewView(*lv, parent);
  if (auto* g = dynamic_cast<StringGrid*>(&c)) return new GridView(*g, parent);
  return nullptr;
}

}  // namespace gui
