#include "lexitallyU.h"

#include "MyStatusBar.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/memo.h"
#include "platform/paneltext.h"
#include "platform/shellutil.h"
#include "platform/widgets.h"
#include "settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

// The pictures are linked into the program's library, whose resources are not registered by
// themselves.
static void initresources() {
  Q_INIT_RESOURCE(lexitally);
}

namespace {

using anchors::bottom;
using anchors::left;
using anchors::right;
using anchors::top;

constexpr int kStatusHeight = 19;

// The window's client area. A click on it (press and release of the left button on the
// background, not on a control) is the window's click; its size drives the anchored controls.
class TClientArea final : public QWidget {
public:
  std::function<void()> onclick;
  std::function<void(QSize)> onresize;

protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = event->button() == Qt::LeftButton;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && onclick) onclick();
  }
  void resizeEvent(QResizeEvent* event) override {
    if (onresize) onresize(event->size());
  }

private:
  bool pressed_ = false;
};

// A picture from the desktop's icon theme, or the program's own when the theme lacks it.
struct TPicture {
  const char* theme;
  const char* own;
};
constexpr TPicture kCountPicture{"accessories-calculator", ":/icons/count.png"};
constexpr TPicture kConvertPicture{"edit-find-replace", ":/icons/convert.png"};
constexpr TPicture kSavePicture{"document-save", ":/icons/save.png"};

QFrame* makebevel(QWidget* parent) {
  auto* bevel = new QFrame(parent);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return bevel;
}

// The controls of the strips, one row each, in the order they are made (a frame before its
// counter, so that the counter lies on top). A width of 0 sizes a label to its text.
using Handler = void (TmainF::*)();
struct TControlRow {
  std::variant<QLabel * TmainF::*, QFrame * TmainF::*, QPushButton * TmainF::*,
               QLineEdit * TmainF::*, QCheckBox * TmainF::*>
      member;
  const char* caption;
  QRect at;
  unsigned edges;
  unsigned look = 0;
  Handler handler = nullptr; // a button's click; a check box's, also when the program sets it
  const char* hint = nullptr;
  const TPicture* picture = nullptr;
};
// The look of a row: bold; its caption (without access mark and trailing blank) fits its width
// in the font of the window's controls, which is chosen so.
constexpr unsigned bold = 1, fits = 2;

const char* const kExchangeHint = "Hit to switch panels or shift+hit to join this panel!";

// clang-format off
const TControlRow kControls[] = {
  // Panel 1's strip
  {&TmainF::Label5, "Panel 1", {8, 16, 44, 13}, left | top, bold | fits, nullptr,
   "Panel 1 is countable and the source for convertions"},
  {&TmainF::CountallB, "Count", {64, 5, 73, 25}, left | top, 0, &TmainF::countallBClick, nullptr,
   &kCountPicture},
  {&TmainF::chars1fxL, "Chars: ", {145, 12, 33, 13}, left | top, fits},
  {&TmainF::chars1BV, "", {179, 10, 66, 17}, left | top},
  {&TmainF::chars1L, "0", {185, 12, 0, 13}, left | top},
  {&TmainF::words1fxL, "Words: ", {265, 12, 37, 13}, left | top, fits},
  {&TmainF::words1BV, "", {303, 10, 66, 17}, left | top},
  {&TmainF::words1L, "0", {309, 12, 0, 13}, left | top},
  {&TmainF::sw1fxL, "Specific word:", {376, 12, 67, 13}, left | top},
  {&TmainF::tocountE, "", {400, 8, 89, 21}, left | top},
  {&TmainF::sw1BV, "", {479, 10, 66, 17}, left | top},
  {&TmainF::sw1L, "0", {485, 12, 0, 13}, left | top},
  {&TmainF::mcCB, "Match &case", {528, 10, 81, 17}, left | top, fits, &TmainF::mcCBClick},
  {&TmainF::wwCB, "&Whole words", {624, 10, 97, 17}, left | top, fits, &TmainF::wwCBClick},
  {&TmainF::save1B, "", {582, 5, 40, 25}, right | top, 0, &TmainF::SaveBrowseClick, nullptr,
   &kSavePicture},
  {&TmainF::B2on1, "2", {653, 5, 25, 25}, right | top, 0, &TmainF::B2on1Click, kExchangeHint},
  {&TmainF::B3on1, "3", {685, 5, 25, 25}, right | top, 0, &TmainF::B3on1Click, kExchangeHint},
  // Panel 2's strip
  {&TmainF::panel2L, "Panel 2", {8, 200, 44, 13}, left | bottom, bold, nullptr,
   "Panel 2 is saveable and is destination for convertions"},
  {&TmainF::ConvertallB, "Convert", {64, 189, 73, 25}, left | bottom, 0, &TmainF::convertallBClick,
   nullptr, &kConvertPicture},
  {&TmainF::ft12L, "From: to:", {152, 200, 41, 13}, left | bottom},
  {&TmainF::save2B, "", {582, 189, 40, 25}, right | bottom, 0, &TmainF::SaveBrowse2Click, nullptr,
   &kSavePicture},
  {&TmainF::B1on2, "1", {653, 190, 25, 25}, right | bottom, 0, &TmainF::B1on2Click, kExchangeHint},
  {&TmainF::B3on2, "3", {685, 190, 25, 25}, right | bottom, 0, &TmainF::B3on2Click, kExchangeHint},
  // Panel 3's strip
  {&TmainF::panel3L, "Panel 3", {8, 315, 44, 13}, left | bottom, bold, nullptr,
   "Panel 3 is help panel and an additional destination for convertions"},
  {&TmainF::ft13L, "From: to:", {64, 315, 41, 13}, left | bottom},
  {&TmainF::B1on3, "1", {653, 305, 25, 25}, right | bottom, 0, &TmainF::B1on3Click, kExchangeHint},
  {&TmainF::B2on3, "2", {685, 305, 25, 25}, right | bottom, 0, &TmainF::B2on3Click, kExchangeHint},
};
// clang-format on

// In the specific-word layout the word label has 73 pixels before the word box.
constexpr int kSpecificWordRoom = 73;

void makecontrol(QLabel*& label, QWidget* parent, const QString& text) {
  label = platform::makelabel(parent, text);
}
void makecontrol(QFrame*& bevel, QWidget* parent, const QString&) {
  bevel = makebevel(parent);
}
void makecontrol(QPushButton*& button, QWidget* parent, const QString& caption) {
  button = platform::makebutton(parent, caption);
}
void makecontrol(QLineEdit*& edit, QWidget* parent, const QString&) {
  edit = new QLineEdit(parent);
}
void makecontrol(QCheckBox*& box, QWidget* parent, const QString& caption) {
  box = new QCheckBox(caption, parent);
}

// The font of every control of the window: the largest at which the captions of the rows that
// decide it fit their rooms.
QFont controlfont() {
  std::vector<platform::TCaptionRoom> rooms{{QStringLiteral("Specific word:"), kSpecificWordRoom}};
  for (const TControlRow& row : kControls) {
    if (!(row.look & fits)) continue;
    const QString caption = QString::fromLatin1(row.caption).remove(u'&').trimmed();
    const bool check = std::holds_alternative<QCheckBox * TmainF::*>(row.member);
    rooms.push_back({caption, row.at.width(),
                     check               ? platform::TCaptionRoom::check
                     : (row.look & bold) ? platform::TCaptionRoom::bold
                                         : platform::TCaptionRoom::label});
  }
  return platform::fittingfont(rooms);
}

// Whether Qt fires an action's shortcut for a key pressed in focus, a control of the window
// whose menus hold the action.
bool activein(const QAction* action, const QWidget* focus) {
  const Qt::ShortcutContext context = action->shortcutContext();
  if (context == Qt::WindowShortcut || context == Qt::ApplicationShortcut) return true;
  for (const QObject* object : action->associatedObjects()) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget) continue;
    if (widget == focus) return true;
    if (context == Qt::WidgetWithChildrenShortcut && widget->isAncestorOf(focus)) return true;
  }
  return false;
}

// The main menu, one row per entry in the order shown: a menu of the bar (its handler runs
// when it opens), a submenu of that menu, an item of the menu or of its last submenu, a
// separator, or an item of the bar itself.
struct TMenuRow {
  enum Kind { menu, submenu, item, subitem, separator, baritem };
  Kind kind;
  QMenu* TmainF::*menumember = nullptr;
  QAction* TmainF::*itemmember = nullptr;
  const char* caption = nullptr;
  QKeySequence key = {};
  Handler handler = nullptr;
};

TMenuRow menu(QMenu* TmainF::*member, const char* caption, Handler opened) {
  return {TMenuRow::menu, member, nullptr, caption, {}, opened};
}
TMenuRow submenu(QMenu* TmainF::*member, const char* caption) {
  return {TMenuRow::submenu, member, nullptr, caption};
}
TMenuRow item(QAction* TmainF::*member, const char* caption, QKeySequence key, Handler handler,
              TMenuRow::Kind kind = TMenuRow::item) {
  return {kind, nullptr, member, caption, std::move(key), handler};
}
TMenuRow subitem(QAction* TmainF::*member, const char* caption, QKeySequence key, Handler handler) {
  return item(member, caption, std::move(key), handler, TMenuRow::subitem);
}
TMenuRow separator() {
  return {TMenuRow::separator};
}

using Q = QKeySequence;
constexpr auto ctrl = Qt::CTRL;
constexpr auto alt = Qt::ALT;

// clang-format off
const TMenuRow kMenu[] = {
  menu(&TmainF::File1, "&File", &TmainF::File1Click),
    submenu(&TmainF::Open1, "&Open..."),
      subitem(&TmainF::OpenBrowse, "&Browse...", Q(ctrl | Qt::Key_O), &TmainF::OpenBrowseClick),
    item(&TmainF::Openlast1, "Open &last", Q(ctrl | Qt::Key_L), &TmainF::Openlast1Click),
    separator(),
    submenu(&TmainF::Panel1Saveas1, "Panel &1 Save as..."),
      subitem(&TmainF::SaveBrowse, "&Browse...", Q(ctrl | Qt::Key_S), &TmainF::SaveBrowseClick),
    submenu(&TmainF::Panel2Saveas1, "Panel &2 Save as..."),
      subitem(&TmainF::SaveBrowse2, "&Browse...", Q(ctrl | Qt::Key_T), &TmainF::SaveBrowse2Click),
    separator(),
    item(&TmainF::Exit2, "E&xit", Q(), &TmainF::Exit2Click),
  menu(&TmainF::Main1, "&Main", &TmainF::Main1Click),
    item(&TmainF::CountMI, "Count", Q(Qt::Key_F2), &TmainF::CountMIClick),
    item(&TmainF::ConvertMI, "Convert", Q(Qt::Key_F3), &TmainF::ConvertMIClick),
  menu(&TmainF::Edit1, "&Edit", &TmainF::Edit1Click),
    item(&TmainF::Copy1, "&Copy", Q(ctrl | Qt::Key_C), &TmainF::Copy1Click),
    item(&TmainF::Paste1, "&Paste", Q(ctrl | Qt::Key_V), &TmainF::Paste1Click),
    item(&TmainF::Cut1, "Cu&t", Q(ctrl | Qt::Key_X), &TmainF::Cut1Click),
    item(&TmainF::Undoedit1, "Undo &edit", Q(ctrl | Qt::Key_Z), &TmainF::Undoedit1Click),
    separator(),
    item(&TmainF::Crop1, "C&rop", Q(ctrl | Qt::Key_R), &TmainF::Crop1Click),
    item(&TmainF::UndoMI, "&Undo crop", Q(ctrl | Qt::Key_U), &TmainF::UndoMIClick),
    separator(),
    item(&TmainF::Selectall1, "Select &all", Q(ctrl | Qt::Key_A), &TmainF::Selectall1Click),
  menu(&TmainF::Options1, "&Options", &TmainF::Options1Click),
    item(&TmainF::Workdirectory1, "&Work folder...", Q(ctrl | alt | Qt::Key_W),
         &TmainF::Workdirectory1Click),
    item(&TmainF::wlMI, "W&rap lines", Q(ctrl | alt | Qt::Key_R), &TmainF::wlMIClick),
    item(&TmainF::cntoptionsMI, "&Count...", Q(ctrl | alt | Qt::Key_C),
         &TmainF::cntoptionsMIClick),
    item(&TmainF::ConvertoptionsMI, "Con&vert...", Q(ctrl | alt | Qt::Key_V),
         &TmainF::ConvertoptionsMIClick),
  menu(&TmainF::ExtraMI, "Ex&tra", &TmainF::ExtraMIClick),
    item(&TmainF::SearchMI, "&Search...", Q(ctrl | Qt::Key_F), &TmainF::SearchMIClick),
    item(&TmainF::ReplaceMI, "Replace...", Q(ctrl | Qt::Key_H), &TmainF::ReplaceMIClick),
  menu(&TmainF::Help1, "&Help", &TmainF::Help1Click),
    item(&TmainF::qhelpMI, "&Quick help", Q(ctrl | Qt::Key_F1), &TmainF::qhelpMIClick),
    item(&TmainF::HelpMI, "Help", Q(Qt::Key_F1), &TmainF::HelpMIClick),
    separator(),
    item(&TmainF::Gotowebsite1, "Go to &website", Q(), &TmainF::Gotowebsite1Click),
    separator(),
    item(&TmainF::About1, "&About", Q(), &TmainF::About1Click),
  item(&TmainF::exit1, "E&xit", Q(), &TmainF::exit1Click, TMenuRow::baritem),
};
// clang-format on

} // namespace

// The window's shortcuts by key, from the actions additem makes. Made afresh on the next key
// after one of them changed (a shortcut set later); whether an action is enabled and in its
// context is asked when its key is pressed.
struct TmainF::ShortcutTable {
  std::vector<QPointer<QAction>> actions;
  std::unordered_multimap<int, QPointer<QAction>> bykey;
  bool stale = false;

  QAction* find(const QWidget* focus, QKeyCombination key) {
    if (stale) {
      bykey.clear();
      for (const QPointer<QAction>& action : actions)
        if (action)
          for (const QKeySequence& shortcut : action->shortcuts())
            if (!shortcut.isEmpty()) bykey.emplace(shortcut[0].toCombined(), action);
      stale = false;
    }
    const QKeySequence pressed(key);
    const auto [first, last] = bykey.equal_range(key.toCombined());
    for (auto it = first; it != last; ++it) {
      QAction* action = it->second;
      if (!action || !action->isEnabled() || !activein(action, focus)) continue;
      for (const QKeySequence& shortcut : action->shortcuts())
        if (shortcut.matches(pressed) == QKeySequence::ExactMatch) return action;
    }
    return nullptr;
  }
};

TmainF::TmainF(QWidget* parent) : QMainWindow(parent) {
  initresources();
  setWindowTitle(QStringLiteral("Lexitally... count and convert tool!"));
  setWindowIcon(QIcon(QStringLiteral(":/lexitally.png")));

  stb1 = new TMyStatusBar(this);
  stb1->setFixedHeight(kStatusHeight);
  stb1->setSizeGripEnabled(true);
  setStatusBar(stb1);
  buildmenu();
  buildcontrols();
  buildfiles();
  settaborder();

  move(10, 25);
  resize(kOpeningSize);
  setMinimumSize(kMinimumSize);

  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          platform::guarded(this, &TmainF::onfocuschanged));

  FormCreate();
  createdialogs();
  // The first control of the tab order gets the focus when the window is first activated.
  Memo1->setFocus();
}

TmainF::~TmainF() {
  // The controls go after this body has run; their focus changes must not reach it.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  qApp->removeEventFilter(this);
  if (shortcuts_)
    for (const QPointer<QAction>& action : shortcuts_->actions)
      if (action) disconnect(action, &QAction::changed, this, nullptr);
}

void TmainF::buildcontrols() {
  auto* area = new TClientArea;
  client_ = area;
  setCentralWidget(area);
  area->setFont(controlfont());
  stb1->setFont(area->font());
  QFont boldfont = area->font();
  boldfont.setBold(true);

  // The layout's pixels are those of the client area at the opening outer size. Until the
  // desktop's frame is known (fitouterframe), that is the size without a frame.
  const int clientheight = kOpeningSize.height() - menuBar()->sizeHint().height() - kStatusHeight;
  anchors_ = std::make_unique<anchors::TAnchors>(QSize(kOpeningSize.width(), clientheight));

  for (const TControlRow& row : kControls) {
    const QString caption = QString::fromLatin1(row.caption);
    QWidget* control = std::visit(
        [&](auto member) -> QWidget* {
          makecontrol(this->*member, area, caption);
          return this->*member;
        },
        row.member);
    if (row.look & bold) control->setFont(boldfont);
    if (row.hint) control->setToolTip(QString::fromLatin1(row.hint));
    if (row.picture)
      static_cast<QPushButton*>(control)->setIcon(QIcon::fromTheme(
          QString::fromLatin1(row.picture->theme), QIcon(QString::fromLatin1(row.picture->own))));
    anchors_->place(control, row.at, row.edges);
    if (row.at.width() == 0) control->adjustSize();
    if (!row.handler) continue;
    // A check box's click behaviour also runs when the program sets a new state.
    if (auto* box = qobject_cast<QCheckBox*>(control))
      connect(box, &QCheckBox::toggled, this, platform::guarded(this, row.handler));
    else
      connect(static_cast<QPushButton*>(control), &QPushButton::clicked, this,
              platform::guarded(this, row.handler));
  }
  // Its hint is not shown as a tooltip; assistive tools still read it.
  ConvertallB->setAccessibleDescription(
      QStringLiteral("Convert panel 1 to panel 2 and 1 to 3 at once."));
  tocountE->setMinimumWidth(6);

  buildpanels();

  // A click on a label, a frame or a control is not a click on the window's background.
  for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->setAttribute(Qt::WA_NoMousePropagation);
  area->onclick = [this] { platform::runguarded([this] { FormClick(); }); };
  area->onresize = [this](QSize size) { anchors_->apply(size); };
}

void TmainF::buildpanels() {
  QWidget* area = client_;
  Memo1 = new platform::TMemo(area);
  Memo1->setTag(1);
  Memo2 = new platform::TMemo(area);
  Memo2->setTag(2);
  Memo3 = new platform::TMemo(area);
  Memo3->setTag(3);
  placepanels();
  actmemo = Memo1;

  struct PanelRow {
    platform::TMemo* memo;
    Handler click, mouseup, keyup;
  };
  const PanelRow rows[] = {
      {Memo1, &TmainF::Memo1Click, &TmainF::Memo1MouseUp, &TmainF::Memo1KeyUp},
      {Memo2, &TmainF::Memo2Click, &TmainF::Memo2MouseUp, &TmainF::Memo2KeyUp},
      {Memo3, &TmainF::Memo3Click, &TmainF::Memo3MouseUp, &TmainF::Memo3KeyUp},
  };
  for (const PanelRow& row : rows) {
    connect(row.memo, &platform::TMemo::clicked, this, platform::guarded(this, row.click));
    connect(row.memo, &platform::TMemo::mousereleased, this, platform::guarded(this, row.mouseup));
    connect(row.memo, &platform::TMemo::keyreleased, this, platform::guarded(this, row.keyup));
  }
  connect(Memo1, &platform::TMemo::changed, this, platform::guarded(this, &TmainF::Memo1Change));
}

// The panels span the client area's width; panel 1 takes every change of its height, panels 2
// and 3 keep theirs at the bottom.
void TmainF::placepanels() {
  const int width = anchors_->design().width();
  anchors_->place(Memo1, {0, 32, width, 153}, left | top | right | bottom);
  anchors_->place(Memo2, {0, 216, width, 84}, left | right | bottom);
  anchors_->place(Memo3, {0, 332, width, 84}, left | right | bottom);
}

QAction* TmainF::additem(QWidget* menu, const QString& caption, const QKeySequence& key,
                         void (TmainF::*handler)()) {
  QAction* action = menu->addAction(caption);
  action->setShortcut(key);
  connect(action, &QAction::triggered, this, platform::guarded(this, handler));
  if (!shortcuts_) shortcuts_ = std::make_unique<ShortcutTable>();
  shortcuts_->actions.emplace_back(action);
  shortcuts_->stale = true;
  connect(action, &QAction::changed, this, platform::guarded([this] { shortcuts_->stale = true; }));
  return action;
}

void TmainF::buildmenu() {
  QMenuBar* bar = menuBar();
  QMenu* current = nullptr;
  QMenu* sub = nullptr;
  for (const TMenuRow& row : kMenu) {
    const QString caption = QString::fromLatin1(row.caption);
    switch (row.kind) {
    case TMenuRow::menu:
      current = this->*row.menumember = bar->addMenu(caption);
      connect(current, &QMenu::aboutToShow, this, platform::guarded(this, row.handler));
      break;
    case TMenuRow::submenu:
      sub = this->*row.menumember = current->addMenu(caption);
      break;
    case TMenuRow::separator:
      current->addSeparator();
      break;
    case TMenuRow::item:
    case TMenuRow::subitem:
    case TMenuRow::baritem: {
      QWidget* into = bar;
      if (row.kind == TMenuRow::item) into = current;
      if (row.kind == TMenuRow::subitem) into = sub;
      this->*row.itemmember = additem(into, caption, row.key, row.handler);
      break;
    }
    }
  }
  wlMI->setCheckable(true);
  wlMI->setChecked(true);
}

void TmainF::settaborder() {
  QWidget* const order[] = {Memo1,  Memo2, Memo3, CountallB, save1B, B2on1,    B3on1, ConvertallB,
                            save2B, B1on2, B3on2, B1on3,     B2on3,  tocountE, mcCB,  wwCB};
  for (std::size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);
}

// --- Start-up --------------------------------------------------------------------------------

void TmainF::FormCreate() {
  using Step = void (TmainF::*)();
  static constexpr Step steps[] = {&TmainF::inithistory,    &TmainF::setprogfolder,
                                   &TmainF::loadsettings,   &TmainF::applyworkfolder,
                                   &TmainF::applywraplines, &TmainF::emptycounters,
                                   &TmainF::updateftlabels};
  // A failing step ends the creation there; the window opens with what the steps before it set.
  platform::runguarded([this] {
    for (Step step : steps)
      (this->*step)();
  });
}

void TmainF::applywraplines() {
  wlMI->setChecked(settings.wraplines);
  for (platform::TMemo* memo : {Memo1, Memo2, Memo3})
    memo->setwordwrap(settings.wraplines);
}

void TmainF::FormShow() {
  // The check boxes first: the word box is still empty, so their click behaviour counts
  // nothing.
  mcCB->setChecked(settings.matchcase);
  wwCB->setChecked(settings.wholewords);
  tocountE->setText(platform::toqt(settings.deftocount));
  updateviewkind();
}

void TmainF::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt shows the window again when it is restored from the taskbar; this runs once.
  if (!shown_) {
    shown_ = true;
    platform::runguarded([this] { FormShow(); });
  }
}

void TmainF::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !framefitted_)
    fitouterframe();
}

// The opening and minimum sizes are outer sizes. The desktop's frame is known once the window
// is on screen: then the client area gives up the frame's share.
void TmainF::fitouterframe() {
  framefitted_ = true;
  const QSize frame = frameGeometry().size() - size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  setMinimumSize(kMinimumSize - frame);
  if (size() != kOpeningSize) return; // already resized by the user
  // The controls' pixels are those of the client area at the opening outer size.
  anchors_->setdesign(anchors_->design() - frame);
  placepanels();
  resize(kOpeningSize - frame);
}

// Start-up step 3: the dialogs the window shows modally, created once, in this order.
void TmainF::createdialogs() {
  createoptiondialogs(); // Count options, then Convert options
  createaboutdialog();
  createfinddialogs(); // modeless, shown on demand
}

// --- Window ----------------------------------------------------------------------------------

bool TmainF::event(QEvent* event) {
  // Qt's status tips would replace the status text; the window has none to show.
  if (event->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(event);
}

void TmainF::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  platform::runguarded([this] { FormResize(); });
}

void TmainF::FormResize() {
  applycheckboxwidth();
}

// The two check boxes belong to the specific-word strip and show there only while the outer
// width leaves them room.
void TmainF::applycheckboxwidth() {
  const int outer = frameGeometry().width();
  const bool specific = settings.specificwords;
  mcCB->setVisible(specific && outer > 676);
  wwCB->setVisible(specific && outer > 780);
}

void TmainF::FormClick() {
  stb1->setstatus(QString());
}

bool TmainF::FormKeyPress(QKeyEvent* key) {
  if (key->key() != Qt::Key_Escape) return false;
  // Esc ends the program at once, without the close handling: nothing is saved.
  QCoreApplication::exit(0);
  return true;
}

void TmainF::closeEvent(QCloseEvent* event) {
  // A close that fails (the settings cannot be written) is abandoned: the window stays.
  bool closing = false;
  platform::runguarded([&] { closing = FormClose(); });
  event->setAccepted(closing);
}

bool TmainF::FormClose() {
  emit formclosing();
  return savesettings();
}

bool TmainF::iscontrol(const QWidget* w) const {
  return w && w->window() == this && w != menuBar() && !menuBar()->isAncestorOf(w);
}

bool TmainF::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && watched->isWidgetType())
    return previewkey(watched, event);
  return false;
}

// Every key pressed in a control of this window passes here first. Menus, modal dialogs and
// other windows keep their keys; so does the menu bar while it is driven by the keyboard.
bool TmainF::previewkey(QObject* watched, QEvent* event) {
  auto* widget = static_cast<QWidget*>(watched);
  if (!iscontrol(widget)) return false;
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  auto* key = static_cast<QKeyEvent*>(event);

  if (event->type() == QEvent::ShortcutOverride) {
    // The window's shortcuts come before the control's own use of the key: leaving the
    // override unaccepted lets the shortcut fire.
    if (!shortcutfor(widget, key->keyCombination())) return false;
    event->ignore();
    return true;
  }

  bool consumed = false;
  platform::runguarded([&] {
    consumed = FormKeyPress(key);
    if (!consumed && widget == tocountE) tocountEKeyDown(key->key());
  });
  return consumed;
}

QAction* TmainF::shortcutfor(const QWidget* focus, QKeyCombination key) const {
  return shortcuts_ ? shortcuts_->find(focus, key) : nullptr;
}

void TmainF::onfocuschanged(QWidget* old, QWidget* now) {
  // Only a move between controls of this window counts: a menu, another window or the
  // desktop taking the focus changes nothing.
  if (!iscontrol(now)) return;
  // The focus lands inside a panel: the panel is the control.
  for (platform::TMemo* memo : {Memo1, Memo2, Memo3}) {
    if (memo->isAncestorOf(old)) old = memo;
    if (memo->isAncestorOf(now)) now = memo;
  }
  if (old == tocountE && now != tocountE) tocountEExit();
  if (old == Memo2 && now != Memo2) Memo2Exit();
  if (old == Memo3 && now != Memo3) Memo3Exit();
  if (now == Memo1)
    Memo1Enter();
  else if (now == Memo2)
    Memo2Enter();
  else if (now == Memo3)
    Memo3Enter();
  // The format field shows the current panel's file format.
  updateformatfield();
}

void TmainF::Memo1Enter() {
  actmemo = Memo1;
}
void TmainF::Memo2Enter() {
  actmemo = Memo2;
}
void TmainF::Memo3Enter() {
  actmemo = Memo3;
}
void TmainF::Memo2Exit() {
  actmemo = Memo1;
}
void TmainF::Memo3Exit() {
  actmemo = Memo1;
}

void TmainF::Memo1Click() {
  stb1->setstatus(QString());
}
void TmainF::Memo2Click() {
  stb1->setstatus(QString());
}
void TmainF::Memo3Click() {
  stb1->setstatus(QString());
}

void TmainF::File1Click() {
  stb1->setstatus(QStringLiteral("File..."));
}
void TmainF::Main1Click() {
  stb1->setstatus(QStringLiteral("Main..."));
}
void TmainF::Edit1Click() {
  stb1->setstatus(QStringLiteral("Edit..."));
}
void TmainF::Options1Click() {
  stb1->setstatus(QStringLiteral("Options..."));
}
void TmainF::ExtraMIClick() {
  stb1->setstatus(QStringLiteral("Extra..."));
}
void TmainF::Help1Click() {
  stb1->setstatus(QStringLiteral("Help..."));
}

void TmainF::exit1Click() {
  stb1->setstatus(QStringLiteral("Exit..."));
  close();
}

void TmainF::Exit2Click() {
  close();
}

// --- The program -----------------------------------------------------------------------------

int runlexitally() {
  TmainF window;
  window.show();
  // A desktop activates a new window by itself; a bare X server (no window manager) does not,
  // and an inactive window's shortcuts do not work.
  window.activateWindow();
  return QApplication::exec();
}
