#pragma once

#include "core/Settings.h"

#include <QDialog>

class ExportForm;
class PlatformForm;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The options dialog (选项): tab 组合 holds how the parts of a phrase are joined, with a live
// preview, whether the keywords are tidied before every run and whether the schemes take the
// secondary keywords in any order; tab 导入 whether imported
// keywords are tidied; tab 导出 the export profile; tab 平台 the platform checks; tab 常规
// whether the window's contents come back at the next start. While a project is open the
// settings shown are the project's, and 设为默认 takes them as OK does and asks for them to
// become the settings file's too.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    // The preview joins the main keyword and the first two secondary keywords given.
    OptionsDialog(const tarvique::PhraseOptions &options, const tarvique::ExportProfile &profile,
                  const QString &mainKeyword, const QStringList &keywords, QWidget *parent = nullptr);

    tarvique::PhraseOptions options() const;
    bool tidiesImports() const;
    void setTidiesImports(bool tidy);
    bool restoresSession() const;
    void setRestoresSession(bool restore);
    tarvique::ExportProfile exportProfile() const;
    tarvique::CheckOptions checkOptions() const;
    void setCheckOptions(const tarvique::CheckOptions &options);
    QTabWidget *tabs() const { return m_tabs; }
    // Shows 设为默认 (a project is open) or not.
    void offerMakingDefaults(bool offered);
    // The dialog was left with 设为默认.
    bool makesDefaults() const { return m_makesDefaults; }

    void accept() override;

private:
    QWidget *makeJoinTab(const tarvique::PhraseOptions &options);
    QWidget *makeImportTab();
    QWidget *makeGeneralTab();
    tarvique::JoinMode chosenMode() const;
    void showPreview();

    QStringList m_previewParts;
    QString m_goodCustom; // the separator it opened with, kept when a wrong one is left behind
    QTabWidget *m_tabs;
    QButtonGroup *m_modes;
    QLineEdit *m_custom;
    QLabel *m_customError;
    QLabel *m_preview;
    QCheckBox *m_tidyBeforeRun;
    QCheckBox *m_anyOrder;
    QCheckBox *m_tidyImports;
    QCheckBox *m_restoreSession;
    QPushButton *m_makeDefaults;
    bool m_makesDefaults = false;
    ExportForm *m_exportForm;
    PlatformForm *m_platformForm;
};
