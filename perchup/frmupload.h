#pragma once

#include "clockuploader.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zpv {

// The clock loader's window ("Upload pigeons One-Loft"): Upload sends the
// basket to the race clock showing "pigeon/count" in Label1, Cancel ends a
// running upload, Exit ends the program. Faults are shown in a warning box
// titled "Altrez".
class FrmUpload : public QWidget
{
    Q_OBJECT
public:
    // `root` holds LOSSING/basket.bin; `portOverride`, when given, is used in
    // place of the stored "Poort".
    explicit FrmUpload(QString root, QString portOverride = {}, QWidget *parent = nullptr);
    ~FrmUpload() override;

    QLabel *Label1() const { return m_label1; }
    QPushButton *Command1() const { return m_upload; }
    QPushButton *Command2() const { return m_cancel; }
    QPushButton *Command3() const { return m_exit; }
    const ClockUploader &uploader() const { return m_uploader; }

    // Sets UploadCancelled (the Cancel button).
    void cancelUpload();

signals:
    // An upload ended, however (after its message, if any, was answered).
    void uploadEnded(const zpv::ClockUploader::Report &report);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void upload();
    void showProgress(int pigeon, int count);
    void uploadFinished(const ClockUploader::Report &report);
    void warn(const QString &text, const QString &detail);

    QString m_root;
    QString m_portOverride;
    ClockUploader m_uploader;
    QLabel *m_label1 = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_exit = nullptr;
};

} // namespace zpv
