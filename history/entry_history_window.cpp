/*
 * Shows the change history of one register row of accounts_dep.smena. prepare writes a heading
 * from the row's fields and reads every logged change of that row by its id through
 * HistoryStore::ofRow, in log id order. It then opens the grid's dataset with one line per changed
 * field. showFor wraps prepare around the modal loop and closes the dataset afterwards, so each
 * call reads anew.
 */
#include "entry_history_window.h"

#include "actions.h"
#include "data_module.h"
#include "widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The field names follow historyLineFields. Only the time is formatted here, because historyLines
// already turns role and action into captions.
QVector<GridColumn> EntryHistoryWindow::gridColumns()
{
    return {{QStringLiteral("at"), QStringLiteral("Когда"), 125, Qt::AlignLeft | Qt::AlignVCenter, true, changeTimeText},
            {QStringLiteral("role"), QStringLiteral("Роль"), 110},
            {QStringLiteral("os_user"), QStringLiteral("Пользователь"), 95},
            {QStringLiteral("host"), QStringLiteral("Компьютер"), 95},
            {QStringLiteral("action"), QStringLiteral("Действие"), 85},
            {QStringLiteral("field"), QStringLiteral("Поле"), 85},
            {QStringLiteral("before"), QStringLiteral("Было"), 170},
            {QStringLiteral("after"), QStringLiteral("Стало"), 170}};
}

EntryHistoryWindow::EntryHistoryWindow(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), store_(dm.db), lines_(dm.db, QStringLiteral("entryHistory"))
{
    setObjectName(QStringLiteral("EntryHistoryWindow"));
    setWindowTitle(QStringLiteral("История позиции"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    entryLabel = new QLabel(this);
    entryLabel->setObjectName(QStringLiteral("entryLabel"));
    historyGrid = new QTableView(this);
    historyGrid->setObjectName(QStringLiteral("historyGrid"));
    historyGrid->setAccessibleName(QStringLiteral("История позиции"));
    model_ = new DatasetModel(lines_, gridColumns(), this);
    bindGrid(historyGrid, model_);
    closeButton = makeButton(QStringLiteral("closeButton"), QStringLiteral("Закрыть"), this);
    captionsNote = new QLabel(historyCaptionsNote(), this);
    captionsNote->setObjectName(QStringLiteral("captionsNote"));
    auto* layout = placeAboveButtons(this, historyGrid, {closeButton});
    layout->insertWidget(0, entryLabel);
    // The label inserted at index 0 shifts the later items by one, and the note's index 2 counts
    // that shift.
    layout->insertWidget(2, captionsNote);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(fittedWidth(historyGrid) + 40, 420);
}

void EntryHistoryWindow::prepare(const Row& entry)
{
    // The heading reads "name (id); mark; kind; date, shift", with the mark and kind trimmed of
    // padding. shiftCaption names shift 4 "Переработка" and any other shift by its number.
    entryLabel->setText(QStringLiteral("%1; %2; %3; %4, %5")
                            .arg(captionedId(entry[QStringLiteral("fio")].asString(), entry[QStringLiteral("w_id")].asString()),
                                 entry[QStringLiteral("marka")].asString().trimmed(),
                                 entry[QStringLiteral("vid")].asString().trimmed(),
                                 entry[QStringLiteral("data")].asDate().toString(QStringLiteral("dd.MM.yyyy")),
                                 shiftCaption(entry[QStringLiteral("smena")].asInteger())));
    QVector<LoggedChange> changes;
    // The log keys rows by their id, so the entry's "id" field selects its changes.
    runAction(dm_.db, [&] { changes = store_.ofRow(QStringLiteral("accounts_dep.smena"), entry[QStringLiteral("id")].asInteger()); });
    lines_.openWith(historyLineFields(), historyLines(changes));
}

void EntryHistoryWindow::showFor(const Row& entry)
{
    prepare(entry);
    exec();
    lines_.close();
}
