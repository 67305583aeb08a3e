#pragma once

// What the settings dialogs' tests share: a model on a fresh store with its
// language, and an acknowledger that answers the model's messages as the
// main window does and keeps their numbers.

#include <QObject>
#include <QStringList>
#include <QtTest>

#include <memory>

#include "CLanguage.h"
#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"
#include "Vocabulary.h"

class Acknowledger : public QObject
{
    Q_OBJECT
public:
    explicit Acknowledger(CModel* model) : m_model(model)
    {
        connect(model, &CModel::ErrorMessage, this, &Acknowledger::ErrorMessage);
    }
    QList<int> codes;
public slots:
    void ErrorMessage(int code)
    {
        codes << code;
        m_model->ErrorMessagePushOK();
    }
private:
    CModel* m_model;
};

struct SettingsTestRig
{
    // A model on an emptied store, started with the program arguments given.
    void Start(const QStringList& arguments = { QStringLiteral("Mervik") })
    {
        Stop();
        QDir(GetHomeDirectory()).removeRecursively();
        QDir().mkpath(GetHomeDirectory());
        this->arguments = arguments;
        Restart();
    }
    // A model on the store as it is, as at the next start of the program.
    void Restart()
    {
        Stop();
        language.reset(new CLanguage());
        model.reset(new CModel(language.get(), &this->arguments));
        QVERIFY(model->Initialize() == 0);
        ack.reset(new Acknowledger(model.get()));
        model->UpdateAppStatus(CModel::APP_STATUS_SETTING);
    }
    void Stop()
    {
        ack.reset();
        model.reset();
        language.reset();
    }

    QStringList arguments;
    std::unique_ptr<CLanguage> language;
    std::unique_ptr<CModel> model;
    std::unique_ptr<Acknowledger> ack;
};
