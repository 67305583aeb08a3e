#include "CVCSelectMeasDataEnvironment.h"

#include "ui_SelectMeasDataEnvironmentDialog.h"

#include "CModel.h"
#include "MessageTables.h"
#include "TextChecks.h"

#include <QAbstractItemDelegate>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHash>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// The name a row had when it was last accepted; an edit that is refused
// brings it back.
constexpr int AcceptedNameRole = Qt::UserRole;

bool HasUnusableCharacter(const QString& name)
{
    // A data group becomes one visible folder under the chart and density
    // folders: none of the nine characters, no control characters, no
    // leading dot (so neither "." nor "..").
    if (name.startsWith(QLatin1Char('.')))
        return true;
    for (const QChar c : name) {
        if (IsUnusableNameCharacter(c) || IsControlCharacter(c))
            return true;
    }
    return false;
}

} // namespace

CVCSelectMeasDataEnvironment::CVCSelectMeasDataEnvironment(CModel* model, QWidget* parent)
    : CVCDialog(parent, Qt::Dialog)
    , m_ui(new Ui_SelectMeasDataEnvironmentDialog)
    , m_model(model)
{
    m_ui->setupUi(this);
    SetComponents();
}

CVCSelectMeasDataEnvironment::~CVCSelectMeasDataEnvironment()
{
    delete m_ui;
}

void CVCSelectMeasDataEnvironment::SetComponents()
{
    SetComponentsDialogButton();
    connect(m_ui->pushAdd, &QPushButton::clicked, this, &CVCSelectMeasDataEnvironment::pushAddClicked);
    connect(m_ui->pushOK, &QPushButton::clicked, this, &CVCSelectMeasDataEnvironment::pushOKClicked);
    connect(m_ui->tableDataGroup, &QTableWidget::itemChanged, this,
            &CVCSelectMeasDataEnvironment::tableDataGroupItemChanged);
    // The current group is the row the person selects; a double click that
    // opens a name for editing selects nothing (see eventFilter).
    QTableWidget* table = m_ui->tableDataGroup;
    connect(table, &QTableWidget::currentCellChanged, this, [this](int row) { m_chosenRow = row; });
    connect(table, &QTableWidget::cellPressed, this, [this](int row) { m_chosenRow = row; });
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { m_chosenRow = m_choiceBeforePress; });
    table->viewport()->installEventFilter(this);
    // Once a name's editor closes, the row highlighted is the chosen one
    // again: the double click that opened it highlighted its own row.
    connect(table->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        QTimer::singleShot(0, this, [this] {
            QTableWidget* rows = m_ui->tableDataGroup;
            if (m_chosenRow >= 0 && m_chosenRow < rows->rowCount() && rows->currentRow() != m_chosenRow)
                rows->setCurrentCell(m_chosenRow, 0);
        });
    });
}

bool CVCSelectMeasDataEnvironment::eventFilter(QObject* watched, QEvent* event)
{
    // The first press of a double click selects its row before the view
    // knows that a double click follows: the choice it replaced is kept
    // until then.
    if (watched == m_ui->tableDataGroup->viewport() && event->type() == QEvent::MouseButtonPress)
        m_choiceBeforePress = m_chosenRow;
    return CVCDialog::eventFilter(watched, event);
}

void CVCSelectMeasDataEnvironment::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox;
    box->addButton(m_ui->pushOK, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->cancelButton, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box);
}

void CVCSelectMeasDataEnvironment::SetComponentsButtonEnabled()
{
    m_ui->pushOK->setEnabled(m_ui->tableDataGroup->rowCount() > 0);
}

void CVCSelectMeasDataEnvironment::SetUserEnvironmentList(const QStringList& names)
{
    m_names = names;
}

QStringList& CVCSelectMeasDataEnvironment::GetUserEnvironmentList()
{
    return m_names;
}

void CVCSelectMeasDataEnvironment::SetCurrentUserEnvironment(const QString& name)
{
    m_current = name;
}

QString& CVCSelectMeasDataEnvironment::GetCurrentUserEnvironment()
{
    return m_current;
}

int CVCSelectMeasDataEnvironment::exec()
{
    DisplayData();
    SetComponentsButtonEnabled();
    return CVCDialog::exec();
}

void CVCSelectMeasDataEnvironment::DisplayData()
{
    QTableWidget* table = m_ui->tableDataGroup;
    if (QTableWidgetItem* header = table->horizontalHeaderItem(0))
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    for (const QString& name : m_names)
        AppendRow(name);
    m_chosenRow = -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == m_current) {
            table->setCurrentCell(row, 0);
            m_chosenRow = row;
        }
    }
    m_choiceBeforePress = m_chosenRow;
}

void CVCSelectMeasDataEnvironment::AppendRow(const QString& name)
{
    QTableWidget* table = m_ui->tableDataGroup;
    const QSignalBlocker blocker(table);
    const int row = table->rowCount();
    table->insertRow(row);
    auto* item = new QTableWidgetItem(name);
    item->setData(AcceptedNameRole, name);
    table->setItem(row, 0, item);
}

FuncRetCode CVCSelectMeasDataEnvironment::CheckName(const QString& name, int row) const
{
    // Blanks around a name are no part of it (a group is taken as it is
    // trimmed), so that no two rows read alike.
    const QString plain = name.trimmed();
    if (plain.isEmpty())
        return ErrorEmptyName;
    if (HasUnusableCharacter(plain))
        return ErrorNameCharacter;
    if (plain.toUtf8().size() > NameBytesMax)
        return ErrorNameLength;
    if (CModel::IsReservedUserEnvironmentName(plain))
        return ErrorReservedName;
    if (row >= 0)
        return 0;
    const QTableWidget* table = m_ui->tableDataGroup;
    for (int other = 0; other < table->rowCount(); ++other) {
        if (table->item(other, 0) && IsSameGivenName(table->item(other, 0)->text(), plain))
            return ErrorSameName;
    }
    return 0;
}

int CVCSelectMeasDataEnvironment::FindRepeatedName() const
{
    const QTableWidget* table = m_ui->tableDataGroup;
    QHash<QString, int> seen;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString form = NameComparisonForm(table->item(row, 0)->text());
        if (seen.contains(form))
            return row;
        seen.insert(form, row);
    }
    return -1;
}

bool CVCSelectMeasDataEnvironment::CheckData(const QString& name, int row)
{
    const FuncRetCode result = CheckName(name, row);
    switch (result) {
    case 0:
        return true;
    case ErrorEmptyName:
        m_model->CheckError(result, 55);
        break;
    case ErrorNameCharacter:
        m_model->CheckError(result, 47);
        break;
    case ErrorNameLength:
        m_model->CheckError(result, 6);
        break;
    case ErrorReservedName:
        m_model->CheckError(result, MessageDataGroupNameReserved);
        break;
    default:
        m_model->CheckError(result, 48);
        break;
    }
    return false;
}

void CVCSelectMeasDataEnvironment::pushAddClicked()
{
    const QString name = m_ui->editDataGroup->text();
    if (!CheckData(name, -1))
        return;
    AppendRow(name.trimmed());
    m_ui->tableDataGroup->setCurrentCell(m_ui->tableDataGroup->rowCount() - 1, 0);
    m_chosenRow = m_ui->tableDataGroup->rowCount() - 1;
    m_ui->editDataGroup->clear();
    SetComponentsButtonEnabled();
}

void CVCSelectMeasDataEnvironment::tableDataGroupItemChanged(QTableWidgetItem* item)
{
    if (!item)
        return;
    const QString accepted = item->data(AcceptedNameRole).toString();
    const QString edited = item->text().trimmed();
    const bool usable = edited != accepted && CheckData(edited, item->row());
    const QSignalBlocker blocker(m_ui->tableDataGroup);
    if (usable)
        item->setData(AcceptedNameRole, edited);
    item->setText(usable ? edited : accepted);
}

void CVCSelectMeasDataEnvironment::pushOKClicked()
{
    // The names are checked as a whole: two rows may have swapped names
    // through edits one after the other, but no two may end alike.
    if (FindRepeatedName() >= 0) {
        m_model->CheckError(ErrorSameName, 48);
        return;
    }
    const QTableWidget* table = m_ui->tableDataGroup;
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names << table->item(row, 0)->text();
    const int current = m_chosenRow;
    if (current >= 0 && current < names.size())
        m_current = names[current];
    else if (!names.contains(m_current))
        m_current = names.isEmpty() ? QString() : names.first();
    m_names = names;
    done(1);
}
