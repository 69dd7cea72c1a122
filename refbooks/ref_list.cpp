/*
 * A shared reference-book dialog. The constructor builds a grid over a DatasetModel, a search
 * field bound to the dataset and add, change, delete and exit buttons, and follows change notices
 * whose kind is in setup_.shows by rereading the list in place. Callers run browse or choose, each
 * a prepare, exec and finish cycle: prepare reopens the list and sets the buttons for the mode,
 * finish undoes the choosing changes and closes the list. In browsing the buttons call the virtual
 * addItem, changeItem and deleteItem; in choosing the change button records chosen_ and accepts.
 */
#include "ref_list.h"

#include "actions.h"
#include "data_module.h"
#include "list_support.h"
#include "live_view.h"
#include "messages.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

RefList::RefList(DataModule& dm, Dataset& list, Setup setup, QWidget* parent)
    : QDialog(parent), dm_(dm), list_(list), setup_(std::move(setup))
{
    setObjectName(setup_.formName);
    setWindowTitle(setup_.title);

    model_ = new DatasetModel(list_, setup_.columns, this);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setAccessibleName(setup_.title);
    bindGrid(grid, model_);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit1"));
    searchLabel_ = new QLabel(QStringLiteral("&Поиск:"), this);
    searchLabel_->setBuddy(searchEdit);
    new SearchKeys(searchEdit, list_, setup_.swallowKeys);
    setSearchVisible(setup_.searchWhileBrowsing);
    addButton = makeButton(setup_.addName, QStringLiteral("&Добавить"), this);
    changeButton = makeButton(setup_.changeName, QStringLiteral("&Изменить"), this);
    deleteButton = makeButton(setup_.deleteName, QStringLiteral("&Удалить"), this);
    exitButton = makeButton(setup_.exitName, QStringLiteral("Вы&ход"), this);

    connect(grid, &QTableView::doubleClicked, this, [this] { rowDoubleClicked(); });
    connect(searchEdit, &QLineEdit::textChanged, this, &RefList::search);
    connect(addButton, &QPushButton::clicked, this, &RefList::addRow);
    connect(changeButton, &QPushButton::clicked, this, &RefList::changeOrChoose);
    connect(deleteButton, &QPushButton::clicked, this, &RefList::deleteRow);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Only notices whose kind the setup lists trigger a reread, and the reread keeps the current
    // row by its "id".
    followChanges(
        this, dm_.changes, [this](const ChangeNotice& n) { return setup_.shows.contains(n.kind); },
        [this] { keepingPlace(grid, list_, QStringLiteral("id"), [this] { list_.reopen(); }); });
}

// list_ is bound to *ownList before ownList_ takes the pointer; moving a unique_ptr does not move
// the object it points to, so the reference stays valid.
RefList::RefList(DataModule& dm, std::unique_ptr<Dataset> ownList, Setup setup, QWidget* parent)
    : RefList(dm, *ownList, std::move(setup), parent)
{
    ownList_ = std::move(ownList);
}

// Both layout methods create a QVBoxLayout on the dialog, so only one of them can take effect per
// dialog, since Qt gives a widget only the first layout set on it.
void RefList::layOutInRows()
{
    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel_);
    search->addWidget(searchEdit, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addButton, changeButton, deleteButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(search);
    layout->addLayout(buttons);
}

void RefList::layOutInOneRow(const QList<QWidget*>& extra)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : QList<QWidget*>{addButton, changeButton, deleteButton} + extra)
        row->addWidget(w);
    row->addSpacing(12);
    row->addWidget(searchLabel_);
    row->addWidget(searchEdit, 1);
    row->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(row);
}

void RefList::setSearchVisible(bool visible)
{
    searchEdit->setVisible(visible);
    searchLabel_->setVisible(visible);
}

void RefList::openIn(ListMode mode)
{
    mode_ = mode;
    // Resetting chosen_ keeps a row chosen in an earlier showing from being returned when the user
    // leaves without choosing.
    chosen_.reset();
    searchEdit->clear();
    list_.clearFilter();
    // Read anew even if an opener left it open: the list shows the rows as they are now.
    list_.close();
    runAction(dm_.db, [this] { list_.open(); });
}

void RefList::prepareBrowsing()
{
    openIn(ListMode::Browse);
    changeButton->setText(QStringLiteral("&Изменить"));
    addButton->setDefault(true);
    addButton->show();
    deleteButton->show();
    setSearchVisible(setup_.searchWhileBrowsing);
}

// Choosing hides adding and deleting and always shows the search, even for lists that hide it
// while browsing.
void RefList::prepareChoosing()
{
    openIn(ListMode::Choose);
    changeButton->setText(QStringLiteral("&Выбрать"));
    changeButton->setDefault(true);
    changeButton->show();
    addButton->hide();
    deleteButton->hide();
    setSearchVisible(true);
}

void RefList::finish()
{
    // Only choosing changed the buttons and the search, so only choosing needs them restored; both
    // modes close the list.
    if (mode_ == ListMode::Choose) {
        list_.clearFilter();
        changeButton->setDefault(false);
        addButton->show();
        deleteButton->show();
        setSearchVisible(setup_.searchWhileBrowsing);
    }
    list_.close();
}

void RefList::browse()
{
    prepareBrowsing();
    exec();
    finish();
}

std::optional<Row> RefList::choose()
{
    prepareChoosing();
    exec();
    finish();
    return chosen_;
}

void RefList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Wide enough for the grid's columns and their titles.
    if (!(windowFlags() & Qt::MSWindowsFixedSizeDialogHint))
        widenToFit(this, grid);
    if (searchEdit->isVisibleTo(this))
        searchEdit->setFocus();
}

void RefList::search()
{
    // A search anywhere in the text ignores a blank search; one by the beginning takes the
    // blanks as typed.
    const QString text = searchEdit->text();
    // With Beginning, "  " filters on leading blanks; with Anywhere, blank-only text shows every
    // row, while other text is searched untrimmed.
    if (setup_.match == Match::Beginning)
        list_.setFilter(text.isEmpty() ? RowFilter() : filters::startsWith(setup_.searchField, text));
    else
        list_.setFilter(text.trimmed().isEmpty() ? RowFilter() : filters::contains(setup_.searchField, text));
}

void RefList::addRow()
{
    if (mode_ == ListMode::Browse)
        addItem();
}

void RefList::changeOrChoose()
{
    // Choosing from an empty list still closes the dialog, with chosen_ left empty, so the caller
    // gets nothing.
    if (mode_ == ListMode::Choose) {
        if (!list_.isEmpty())
            chosen_ = list_.currentRow();
        accept();
        return;
    }
    if (!list_.isEmpty())
        changeItem(list_.currentRow());
}

void RefList::deleteRow()
{
    if (mode_ == ListMode::Browse && !list_.isEmpty())
        deleteItem(list_.currentRow());
}

void RefList::reread(After after)
{
    const auto read = [this] { runAction(dm_.db, [this] { list_.reopen(); }); };
    // SameRow keeps the current row by "id"; FirstRow only reopens, leaving the cursor where
    // reopening puts it.
    if (after == After::SameRow)
        keepingPlace(grid, list_, QStringLiteral("id"), read);
    else
        read();
}

void RefList::askAndDelete(const Row& row, const QString& question, const std::function<Outcome(int id)>& remove,
                           After after)
{
    if (!msg::askYesNo(question, QStringLiteral("Удаление")))
        return;
    // The list is reread after the command whether the delete was done or refused.
    const int id = row.field(QStringLiteral("id")).asInteger();
    runCommand(dm_.db, [&] { return remove(id); });
    reread(after);
}
