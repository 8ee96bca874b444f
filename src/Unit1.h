#pragma once

#include "Addresses.h"

#include <QWidget>

#include "ui_Unit1.h"

class QWebEngineNewWindowRequest;

// The program's one window: keyword inputs, scheme commands, the numbered keyword list.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(const tarvique::Addresses &addresses = tarvique::Addresses::fromBuild(),
                    QWidget *parent = nullptr);
    ~TForm1() override;

    const tarvique::Addresses &addresses() const { return m_addresses; }

    // Lines of the keyword list as the schemes count them (a final empty line is not one).
    qint64 listLineCount() const;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void btnExportClick();
    void FormCreate();

private:
    void setUpWindow();
    void setUpTextBoxes();
    void setUpStatusBar();
    void runScheme(int wordsPerPhrase);
    void appendToList(const QString &lines);

    tarvique::Addresses m_addresses;
};

// The window, once created.
extern TForm1 *Form1;
