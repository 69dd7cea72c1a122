/*
 * A modal window over the change log. buildControls lays out the filters, the list of changes and
 * the grid of one change's fields. open runs prepare (current month, worker list, first query),
 * then the modal loop, then finish, which closes both datasets. showChanges rebuilds the list's
 * statement and parameters from filter() through HistoryStore. Each move of the list's current
 * record makes showDetails read that change's fields by id. exportToExcel writes the fetched list,
 * plus each change's field text, to a spreadsheet.
 */
#include "change_journal_window.h"

#include "actions.h"
#include "data_module.h"
#include "date_range.h"
#include "excel_book.h"
#include "widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A null day, from a change whose row has neither data nor d_date, stays an empty cell instead of
// going through toDate.
QString dayText(const QVariant& v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

// The list's columns use the field names journalStatement selects, and exportToExcel uses the same
// list for its header and cells, so a column added here is exported too. The formatted columns
// turn stored codes into text: the time as epoch seconds, and the role, action and table into
// captions.
QVector<GridColumn> ChangeJournalWindow::journalColumns() const
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {{QStringLiteral("at"), QStringLiteral("Когда"), 125, left, true, changeTimeText},
            {QStringLiteral("login_role"), QStringLiteral("Роль"), 110, left, true,
             [](const QVariant& v) { return roleCaption(v.toString()); }},
            {QStringLiteral("os_user"), QStringLiteral("Пользователь"), 95},
            {QStringLiteral("host"), QStringLiteral("Компьютер"), 95},
            {QStringLiteral("action"), QStringLiteral("Действие"), 110, left, true,
             [](const QVariant& v) { return actionCaption(v.toString()); }},
            {QStringLiteral("table_name"), QStringLiteral("Что"), 95, left, true,
             [](const QVariant& v) { return tableCaption(v.toString()); }},
            {QStringLiteral("row"), QStringLiteral("Запись"), 60, Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("worker_name"), QStringLiteral("Рабочий"), 200, left},
            {QStringLiteral("day"), QStringLiteral("Дата"), 75, Qt::AlignCenter, true, dayText}};
}

// Both datasets run on the data module's database. The controls are built at once, but nothing is
// read until prepare.
ChangeJournalWindow::ChangeJournalWindow(DataModule& dm, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      store_(dm.db),
      journal_(dm.db, QStringLiteral("changeJournal")),
      details_(dm.db, QStringLiteral("changeDetails"))
{
    setObjectName(QStringLiteral("ChangeJournalWindow"));
    setWindowTitle(QStringLiteral("Журнал изменений"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildControls();
}

void ChangeJournalWindow::buildControls()
{
    fromDate = new QDateEdit(this);
    fromDate->setObjectName(QStringLiteral("fromDate"));
    toDate = new QDateEdit(this);
    toDate->setObjectName(QStringLiteral("toDate"));
    for (QDateEdit* d : {fromDate, toDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        dates::limit(d);
    }
    workerBox = new QComboBox(this);
    workerBox->setObjectName(QStringLiteral("workerBox"));
    whatBox = new QComboBox(this);
    whatBox->setObjectName(QStringLiteral("whatBox"));
    // Empty item data means no filter: journalConditions adds a table or action condition only for
    // a non-empty value, so "Всё" and "Все действия" leave it out.
    whatBox->addItem(QStringLiteral("Всё"), QString());
    for (const QString& table : loggedTables())
        whatBox->addItem(tableCaption(table), table);
    actionBox = new QComboBox(this);
    actionBox->setObjectName(QStringLiteral("actionBox"));
    actionBox->addItem(QStringLiteral("Все действия"), QString());
    for (const QString& action : loggedActions())
        actionBox->addItem(actionCaption(action), action);
    showButton = makeButton(QStringLiteral("showButton"), QStringLiteral("&Показать"), this);
    // As the default button, Enter in any filter field runs showChanges.
    showButton->setDefault(true);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    captionsNote = new QLabel(historyCaptionsNote(), this);
    captionsNote->setObjectName(QStringLiteral("captionsNote"));

    auto* filters = new QHBoxLayout;
    // Each caption becomes its field's buddy, so the caption's &-letter moves focus to the field.
    auto labelled = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        filters->addWidget(label);
        filters->addWidget(field);
    };
    labelled(QStringLiteral("&С:"), fromDate);
    labelled(QStringLiteral("&по:"), toDate);
    labelled(QStringLiteral("&Рабочий:"), workerBox);
    labelled(QStringLiteral("&Что:"), whatBox);
    labelled(QStringLiteral("&Действие:"), actionBox);
    filters->addWidget(showButton);
    filters->addStretch();
    filters->addWidget(countLabel);

    journalGrid = new QTableView(this);
    journalGrid->setObjectName(QStringLiteral("journalGrid"));
    journalGrid->setAccessibleName(QStringLiteral("Изменения"));
    journalModel_ = new DatasetModel(journal_, journalColumns(), this);
    bindGrid(journalGrid, journalModel_);
    detailsGrid = new QTableView(this);
    detailsGrid->setObjectName(QStringLiteral("detailsGrid"));
    detailsGrid->setAccessibleName(QStringLiteral("Поля изменения"));
    // The three fields are the last three of historyLineFields, which showDetails opens this
    // dataset with.
    detailsModel_ = new DatasetModel(details_,
                                     {{QStringLiteral("field"), QStringLiteral("Поле"), 140},
                                      {QStringLiteral("before"), QStringLiteral("Было"), 300},
                                      {QStringLiteral("after"), QStringLiteral("Стало"), 300}},
                                     this);
    bindGrid(detailsGrid, detailsModel_);

    exportButton = makeButton(QStringLiteral("exportButton"), QStringLiteral("Excel"), this);
    exitButton = makeButton(QStringLiteral("exitButton"), QStringLiteral("Вы&ход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exportButton);
    buttons->addWidget(captionsNote, 1);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(journalGrid, 3);
    layout->addWidget(detailsGrid, 1);
    layout->addLayout(buttons);
    // The width fits the list's columns plus 40, but is never below 1000.
    resize(std::max(fittedWidth(journalGrid) + 40, 1000), 640);

    connect(showButton, &QPushButton::clicked, this, &ChangeJournalWindow::showChanges);
    connect(exportButton, &QPushButton::clicked, this, &ChangeJournalWindow::exportToExcel);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of the current record, including the one opening the list causes, reads that
    // change again: one query per move.
    connect(journalModel_, &DatasetModel::currentRecordChanged, this, [this] { showDetails(); });
}

// prepare comes before exec so the window opens already filled. finish after exec closes both
// datasets, so the next open reads anew.
void ChangeJournalWindow::open()
{
    prepare();
    exec();
    finish();
}

void ChangeJournalWindow::prepare()
{
    const QDate today = QDate::currentDate();
    // The period runs from the first of the current month through today. On the 17th, for example,
    // the query takes times from the 1st up to but not including the 18th, because journalParams
    // adds a day to the end.
    fromDate->setDate(QDate(today.year(), today.month(), 1));
    toDate->setDate(today);
    // Workers are filled before showChanges because filter() reads workerBox.
    fillWorkers();
    showChanges();
}

void ChangeJournalWindow::finish()
{
    journal_.close();
    details_.close();
}

void ChangeJournalWindow::fillWorkers()
{
    // The chosen worker is kept across refills. If that worker is no longer listed, findData gives
    // -1 and the max falls back to index 0, all workers.
    const int chosen = workerBox->currentData().toInt();
    workerBox->clear();
    // Id 0 stands for all workers: journalConditions adds the worker condition only for an id
    // above 0.
    workerBox->addItem(QStringLiteral("Все рабочие"), 0);
    runAction(dm_.db, [&] {
        QSqlQuery q = dm_.db.exec(QStringLiteral("select id, fio from accounts_dep.person order by fio, id"));
        while (q.next())
            workerBox->addItem(captionedId(q.value(1).toString(), q.value(0).toString()), q.value(0).toInt());
    });
    workerBox->setCurrentIndex(std::max(0, workerBox->findData(chosen)));
}

// Both dates are whole days. The end day is included because journalParams passes the day after it
// as an exclusive bound.
JournalFilter ChangeJournalWindow::filter() const
{
    return {fromDate->date(), toDate->date(), workerBox->currentData().toInt(), whatBox->currentData().toString(),
            actionBox->currentData().toString()};
}

void ChangeJournalWindow::showChanges()
{
    BusyCursor busy;
    const JournalFilter f = filter();
    // The old result is closed before its statement and parameters are replaced.
    journal_.close();
    journal_.setSql(HistoryStore::journalStatement(f));
    for (const auto& [name, value] : HistoryStore::journalParams(f))
        journal_.setParam(name, value);
    // Opening moves to the first change, which shows its fields.
    runAction(dm_.db, [this] { journal_.open(); });
    // The count is of the rows the freshly opened list holds.
    countLabel->setText(QStringLiteral("Изменений: %1").arg(journal_.recordCount()));
}

// If the list is not open or is empty, change stays empty and the details grid opens with no rows.
// Otherwise one LoggedChange is read by the current record's id. historyLines gives one line per
// changed field, and one line with empty fields when nothing differs.
void ChangeJournalWindow::showDetails()
{
    QVector<LoggedChange> change;
    if (journal_.isActive() && !journal_.isEmpty())
        runAction(dm_.db, [&] { change = {store_.change(journal_.field(QStringLiteral("id")).asLargeInt())}; });
    details_.openWith(historyLineFields(), historyLines(change));
}

void ChangeJournalWindow::exportToExcel()
{
    // Nothing is exported before the list has been opened, nor when OpenExcelBook returns -1.
    if (!journal_.isActive())
        return;
    ExcelBook book(QStringLiteral("Журнал изменений"));
    if (book.OpenExcelBook(QString()) == -1)
        return;
    BusyCursor busy;
    // What each change did, by its id.
    QHash<qint64, QString> changes;
    // The field texts come from one statement, using the filter as the controls stand at export
    // time. A list row whose id is not among them gets an empty last cell through changes.value.
    runAction(dm_.db, [&] {
        for (const LoggedChange& c : store_.ofJournal(filter()))
            changes.insert(c.id, changesText(c));
    });
    const QVector<GridColumn> columns = journalColumns();
    // Row 1 holds the headers, with 1-based columns, and an extra last column holds the field
    // changes.
    for (int c = 0; c < columns.size(); ++c)
        book.WriteExcelCell(1, c + 1, 1, columns[c].title, true, true, true);
    book.WriteExcelCell(1, int(columns.size()) + 1, 1, QStringLiteral("Изменения"), true, true, true);
    // The fetched rows as they are: moving the list's current record would read each one's details.
    const int id = journal_.fieldIndex(QStringLiteral("id"));
    int row = 2;
    for (const QVector<QVariant>& fetched : journal_.fetchedRows()) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = fetched[journal_.fieldIndex(columns[c].field)];
            // Each cell goes through the same formatter as the grid, or displayText for columns
            // without one.
            book.WriteExcelCell(1, c + 1, row, columns[c].format ? columns[c].format(value) : displayText(value), true,
                                true, false);
        }
        book.WriteExcelCell(1, int(columns.size()) + 1, row, changes.value(fetched[id].toLongLong()), true, true, false);
        ++row;
    }
    book.ShowExcel(true);
}
