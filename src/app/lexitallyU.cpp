#include "lexitallyU.h"

#include "MyStatusBar.h"
#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/guard.h"
#include "platform/memo.h"
#include "platform/shellutil.h"
#include "settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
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
#include <QStyle>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

TmainF* mainF = nullptr;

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
const QString kExchangeHint =
    QStringLiteral("Hit to switch panels or shift+hit to join this panel!");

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

// The font of every control of the window. The layout's pixels were made for a small font
// that does not exist here: take the largest size of a plain sans serif at which the fixed
// captions still fit the room the layout gives them.
QFont controlfont() {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  const QStyle* style = QApplication::style();
  const int boxextra = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                       style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 4;
  for (int px = 11; px > 9; --px) {
    font.setPixelSize(px);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics fm(font), fb(bold);
    const bool fits = fm.horizontalAdvance(QStringLiteral("Chars:")) <= 33 &&
                      fm.horizontalAdvance(QStringLiteral("Words:")) <= 37 &&
                      fm.horizontalAdvance(QStringLiteral("Specific word:")) <= 73 &&
                      fb.horizontalAdvance(QStringLiteral("Panel 1")) <= 44 &&
                      fm.horizontalAdvance(QStringLiteral("Match case")) + boxextra <= 81 &&
                      fm.horizontalAdvance(QStringLiteral("Whole words")) + boxextra <= 97 &&
                      fm.height() <= 14;
    if (fits) return font;
  }
  font.setPixelSize(9);
  return font;
}

// A picture from the desktop's icon theme, or the program's own when the theme lacks it.
QIcon themeicon(const char* name, const char* fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QString::fromLatin1(fallback)));
}

QLabel* makelabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QFrame* makebevel(QWidget* parent) {
  auto* bevel = new QFrame(parent);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return bevel;
}

QPushButton* makebutton(QWidget* parent, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  return button;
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
  mainF = this;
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
  if (mainF == this) mainF = nullptr;
}

void TmainF::buildcontrols() {
  auto* area = new TClientArea;
  client_ = area;
  setCentralWidget(area);
  area->setFont(controlfont());
  stb1->setFont(area->font());

  // The layout's pixels are those of the client area at the opening outer size. Until the
  // desktop's frame is known (fitouterframe), that is the size without a frame.
  const int clientheight = kOpeningSize.height() - menuBar()->sizeHint().height() - kStatusHeight;
  const int w = kOpeningSize.width();
  anchors_ = std::make_unique<anchors::TAnchors>(QSize(w, clientheight));
  anchors::TAnchors& a = *anchors_;

  QFont bold = area->font();
  bold.setBold(true);

  // Panel 1's strip. Frames come before their counters so that the counters lie on top.
  Label5 = makelabel(area, QStringLiteral("Panel 1"));
  Label5->setFont(bold);
  Label5->setToolTip(QStringLiteral("Panel 1 is countable and the source for convertions"));
  a.place(Label5, {8, 16, 44, 13}, left | top);
  CountallB = makebutton(area, QStringLiteral("Count"));
  CountallB->setIcon(themeicon("accessories-calculator", ":/icons/count.png"));
  a.place(CountallB, {64, 5, 73, 25}, left | top);
  chars1fxL = makelabel(area, QStringLiteral("Chars: "));
  a.place(chars1fxL, {145, 12, 33, 13}, left | top);
  chars1BV = makebevel(area);
  a.place(chars1BV, {179, 10, 66, 17}, left | top);
  chars1L = makelabel(area, QStringLiteral("0"));
  a.place(chars1L, {185, 12, 1, 13}, left | top);
  chars1L->adjustSize();
  words1fxL = makelabel(area, QStringLiteral("Words: "));
  a.place(words1fxL, {265, 12, 37, 13}, left | top);
  words1BV = makebevel(area);
  a.place(words1BV, {303, 10, 66, 17}, left | top);
  words1L = makelabel(area, QStringLiteral("0"));
  a.place(words1L, {309, 12, 1, 13}, left | top);
  words1L->adjustSize();
  sw1fxL = makelabel(area, QStringLiteral("Specific word:"));
  a.place(sw1fxL, {376, 12, 67, 13}, left | top);
  tocountE = new QLineEdit(area);
  tocountE->setMinimumWidth(6);
  a.place(tocountE, {400, 8, 89, 21}, left | top);
  sw1BV = makebevel(area);
  a.place(sw1BV, {479, 10, 66, 17}, left | top);
  sw1L = makelabel(area, QStringLiteral("0"));
  a.place(sw1L, {485, 12, 1, 13}, left | top);
  sw1L->adjustSize();
  mcCB = new QCheckBox(QStringLiteral("Match &case"), area);
  a.place(mcCB, {528, 10, 81, 17}, left | top);
  wwCB = new QCheckBox(QStringLiteral("&Whole words"), area);
  a.place(wwCB, {624, 10, 97, 17}, left | top);
  save1B = makebutton(area, QString());
  save1B->setIcon(themeicon("document-save", ":/icons/save.png"));
  a.place(save1B, {582, 5, 40, 25}, right | top);
  B2on1 = makebutton(area, QStringLiteral("2"));
  a.place(B2on1, {653, 5, 25, 25}, right | top);
  B3on1 = makebutton(area, QStringLiteral("3"));
  a.place(B3on1, {685, 5, 25, 25}, right | top);

  // Panel 2's strip
  panel2L = makelabel(area, QStringLiteral("Panel 2"));
  panel2L->setFont(bold);
  panel2L->setToolTip(QStringLiteral("Panel 2 is saveable and is destination for convertions"));
  a.place(panel2L, {8, 200, 44, 13}, left | bottom);
  ConvertallB = makebutton(area, QStringLiteral("Convert"));
  ConvertallB->setIcon(themeicon("edit-find-replace", ":/icons/convert.png"));
  // Its hint is not shown as a tooltip; assistive tools still read it.
  ConvertallB->setAccessibleDescription(
      QStringLiteral("Convert panel 1 to panel 2 and 1 to 3 at once."));
  a.place(ConvertallB, {64, 189, 73, 25}, left | bottom);
  ft12L = makelabel(area, QStringLiteral("From: to:"));
  a.place(ft12L, {152, 200, 41, 13}, left | bottom);
  save2B = makebutton(area, QString());
  save2B->setIcon(themeicon("document-save", ":/icons/save.png"));
  a.place(save2B, {582, 189, 40, 25}, right | bottom);
  B1on2 = makebutton(area, QStringLiteral("1"));
  a.place(B1on2, {653, 190, 25, 25}, right | bottom);
  B3on2 = makebutton(area, QStringLiteral("3"));
  a.place(B3on2, {685, 190, 25, 25}, right | bottom);

  // Panel 3's strip
  panel3L = makelabel(area, QStringLiteral("Panel 3"));
  panel3L->setFont(bold);
  panel3L->setToolTip(
      QStringLiteral("Panel 3 is help panel and an additional destination for convertions"));
  a.place(panel3L, {8, 315, 44, 13}, left | bottom);
  ft13L = makelabel(area, QStringLiteral("From: to:"));
  a.place(ft13L, {64, 315, 41, 13}, left | bottom);
  B1on3 = makebutton(area, QStringLiteral("1"));
  a.place(B1on3, {653, 305, 25, 25}, right | bottom);
  B2on3 = makebutton(area, QStringLiteral("2"));
  a.place(B2on3, {685, 305, 25, 25}, right | bottom);

  for (QPushButton* b : {B2on1, B3on1, B1on2, B3on2, B1on3, B2on3})
    b->setToolTip(kExchangeHint);

  Memo1 = new platform::TMemo(area);
  Memo1->setTag(1);
  Memo2 = new platform::TMemo(area);
  Memo2->setTag(2);
  Memo3 = new platform::TMemo(area);
  Memo3->setTag(3);
  placepanels();
  actmemo = Memo1;

  // A click on a label, a frame or a control is not a click on the window's background.
  for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->setAttribute(Qt::WA_NoMousePropagation);

  area->onclick = [this] { platform::runguarded([this] { FormClick(); }); };
  area->onresize = [this](QSize size) { anchors_->apply(size); };

  connect(CountallB, &QPushButton::clicked, this, platform::guarded(this, &TmainF::countallBClick));
  connect(ConvertallB, &QPushButton::clicked, this,
          platform::guarded(this, &TmainF::convertallBClick));
  connect(save1B, &QPushButton::clicked, this, platform::guarded(this, &TmainF::SaveBrowseClick));
  connect(save2B, &QPushButton::clicked, this, platform::guarded(this, &TmainF::SaveBrowse2Click));
  connect(B2on1, &QPushButton::clicked, this, platform::guarded(this, &TmainF::B2on1Click));
  connect(B3on1, &QPushButton::clicked, this, platform::guarded(this, &TmainF::B3on1Click));
  connect(B1on2, &QPushButton::clicked, this, platform::guarded(this, &TmainF::B1on2Click));
  connect(B3on2, &QPushButton::clicked, this, platform::guarded(this, &TmainF::B3on2Click));
  connect(B1on3, &QPushButton::clicked, this, platform::guarded(this, &TmainF::B1on3Click));
  connect(B2on3, &QPushButton::clicked, this, platform::guarded(this, &TmainF::B2on3Click));
  // The options' click behaviour also runs when the program sets a new state.
  connect(mcCB, &QCheckBox::toggled, this, platform::guarded(this, &TmainF::mcCBClick));
  connect(wwCB, &QCheckBox::toggled, this, platform::guarded(this, &TmainF::wwCBClick));

  connect(Memo1, &platform::TMemo::changed, this, platform::guarded(this, &TmainF::Memo1Change));
  connect(Memo1, &platform::TMemo::clicked, this, platform::guarded(this, &TmainF::Memo1Click));
  connect(Memo2, &platform::TMemo::clicked, this, platform::guarded(this, &TmainF::Memo2Click));
  connect(Memo3, &platform::TMemo::clicked, this, platform::guarded(this, &TmainF::Memo3Click));
  connect(Memo1, &platform::TMemo::mousereleased, this,
          platform::guarded(this, &TmainF::Memo1MouseUp));
  connect(Memo2, &platform::TMemo::mousereleased, this,
          platform::guarded(this, &TmainF::Memo2MouseUp));
  connect(Memo3, &platform::TMemo::mousereleased, this,
          platform::guarded(this, &TmainF::Memo3MouseUp));
  connect(Memo1, &platform::TMemo::keyreleased, this, platform::guarded(this, &TmainF::Memo1KeyUp));
  connect(Memo2, &platform::TMemo::keyreleased, this, platform::guarded(this, &TmainF::Memo2KeyUp));
  connect(Memo3, &platform::TMemo::keyreleased, this, platform::guarded(this, &TmainF::Memo3KeyUp));
}

// The panels span the client area's width; panel 1 takes every change of its height, panels 2
// and 3 keep theirs at the bottom.
void TmainF::placepanels() {
  const int width = anchors_->design().width();
  anchors_->place(Memo1, {0, 32, width, 153}, left | top | right | bottom);
  anchors_->place(Memo2, {0, 216, width, 84}, left | right | bottom);
  anchors_->place(Memo3, {0, 332, width, 84}, left | right | bottom);
}

QAction* TmainF::additem(QMenu* menu, const QString& caption, const QKeySequence& key,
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
  const QKeySequence none;

  File1 = bar->addMenu(QStringLiteral("&File"));
  Open1 = File1->addMenu(QStringLiteral("&Open..."));
  OpenBrowse = additem(Open1, QStringLiteral("&Browse..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                       &TmainF::OpenBrowseClick);
  Openlast1 = additem(File1, QStringLiteral("Open &last"), QKeySequence(Qt::CTRL | Qt::Key_L),
                      &TmainF::Openlast1Click);
  File1->addSeparator();
  Panel1Saveas1 = File1->addMenu(QStringLiteral("Panel &1 Save as..."));
  SaveBrowse = additem(Panel1Saveas1, QStringLiteral("&Browse..."),
                       QKeySequence(Qt::CTRL | Qt::Key_S), &TmainF::SaveBrowseClick);
  Panel2Saveas1 = File1->addMenu(QStringLiteral("Panel &2 Save as..."));
  SaveBrowse2 = additem(Panel2Saveas1, QStringLiteral("&Browse..."),
                        QKeySequence(Qt::CTRL | Qt::Key_T), &TmainF::SaveBrowse2Click);
  File1->addSeparator();
  Exit2 = additem(File1, QStringLiteral("E&xit"), none, &TmainF::Exit2Click);

  Main1 = bar->addMenu(QStringLiteral("&Main"));
  CountMI =
      additem(Main1, QStringLiteral("Count"), QKeySequence(Qt::Key_F2), &TmainF::CountMIClick);
  ConvertMI =
      additem(Main1, QStringLiteral("Convert"), QKeySequence(Qt::Key_F3), &TmainF::ConvertMIClick);

  Edit1 = bar->addMenu(QStringLiteral("&Edit"));
  Copy1 = additem(Edit1, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                  &TmainF::Copy1Click);
  Paste1 = additem(Edit1, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                   &TmainF::Paste1Click);
  Cut1 = additem(Edit1, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
                 &TmainF::Cut1Click);
  Undoedit1 = additem(Edit1, QStringLiteral("Undo &edit"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                      &TmainF::Undoedit1Click);
  Edit1->addSeparator();
  Crop1 = additem(Edit1, QStringLiteral("C&rop"), QKeySequence(Qt::CTRL | Qt::Key_R),
                  &TmainF::Crop1Click);
  UndoMI = additem(Edit1, QStringLiteral("&Undo crop"), QKeySequence(Qt::CTRL | Qt::Key_U),
                   &TmainF::UndoMIClick);
  Edit1->addSeparator();
  Selectall1 = additem(Edit1, QStringLiteral("Select &all"), QKeySequence(Qt::CTRL | Qt::Key_A),
                       &TmainF::Selectall1Click);

  Options1 = bar->addMenu(QStringLiteral("&Options"));
  Workdirectory1 =
      additem(Options1, QStringLiteral("&Work folder..."),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), &TmainF::Workdirectory1Click);
  wlMI = additem(Options1, QStringLiteral("W&rap lines"),
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), &TmainF::wlMIClick);
  wlMI->setCheckable(true);
  wlMI->setChecked(true);
  cntoptionsMI = additem(Options1, QStringLiteral("&Count..."),
                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), &TmainF::cntoptionsMIClick);
  ConvertoptionsMI =
      additem(Options1, QStringLiteral("Con&vert..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V),
              &TmainF::ConvertoptionsMIClick);

  ExtraMI = bar->addMenu(QStringLiteral("Ex&tra"));
  SearchMI = additem(ExtraMI, QStringLiteral("&Search..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                     &TmainF::SearchMIClick);
  ReplaceMI = additem(ExtraMI, QStringLiteral("Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H),
                      &TmainF::ReplaceMIClick);

  Help1 = bar->addMenu(QStringLiteral("&Help"));
  qhelpMI = additem(Help1, QStringLiteral("&Quick help"), QKeySequence(Qt::CTRL | Qt::Key_F1),
                    &TmainF::qhelpMIClick);
  HelpMI = additem(Help1, QStringLiteral("Help"), QKeySequence(Qt::Key_F1), &TmainF::HelpMIClick);
  Help1->addSeparator();
  Gotowebsite1 = additem(Help1, QStringLiteral("Go to &website"), none, &TmainF::Gotowebsite1Click);
  Help1->addSeparator();
  About1 = additem(Help1, QStringLiteral("&About"), none, &TmainF::About1Click);

  // An item of the bar itself, without a submenu.
  exit1 = bar->addAction(QStringLiteral("E&xit"));
  connect(exit1, &QAction::triggered, this, platform::guarded(this, &TmainF::exit1Click));

  connect(File1, &QMenu::aboutToShow, this, platform::guarded(this, &TmainF::File1Click));
  connect(Main1, &QMenu::aboutToShow, this, platform::guarded(this, &TmainF::Main1Click));
  connect(Edit1, &QMenu::aboutToShow, this, platform::guarded(this, &TmainF::Edit1Click));
  connect(Options1, &QMenu::aboutToShow, this, platform::guarded(this, &TmainF::Options1Click));
  connect(ExtraMI, &QMenu::aboutToShow, this, platform::guarded(this, &TmainF::ExtraMIClick));
  connect(Help1, &QMenu::aboutToShow, this, platform::guarded(this, &TmainF::Help1Click));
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
  tocountE->setText(platform::fromcp1252(settings.deftocount));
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
