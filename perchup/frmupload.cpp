/*
 * The upload window has a status label and Upload, Cancel and Exit buttons around one
 * ClockUploader. Upload reads the stored clock settings, with the port replaced by the override
 * when one was given, and starts an upload from the root's basket file. Progress shows as
 * "pigeon/count" in the label. The queued finished signal enables the buttons again, shows the
 * failure and any warnings in message boxes, and passes the report on as uploadEnded. Closing the
 * window cancels a running upload.
 */
#include "frmupload.h"

#include "clocksettings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zpv {

FrmUpload::FrmUpload(QString root, QString portOverride, QWidget *parent)
    : QWidget(parent), m_root(std::move(root)), m_portOverride(std::move(portOverride))
{
    setObjectName(QStringLiteral("FrmUpload"));
    setWindowTitle(QStringLiteral("Upload pigeons One-Loft"));

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Three lines of the normal font's height, so the enlarged bold progress text fits.
    m_label1->setMinimumHeight(fontMetrics().height() * 3);
    QFont big = m_label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_label1->setFont(big);

    m_upload = new QPushButton(QStringLiteral("Upload"), this);
    m_upload->setObjectName(QStringLiteral("Command1"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("Command3"));
    // Enter presses Upload.
    m_upload->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_upload);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    connect(m_upload, &QPushButton::clicked, this, &FrmUpload::upload);
    connect(m_cancel, &QPushButton::clicked, this, &FrmUpload::cancelUpload);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_uploader, &ClockUploader::progress, this, &FrmUpload::showProgress);
    // Queued: the message boxes open once the port has been let go, out of
    // its signal.
    connect(&m_uploader, &ClockUploader::finished, this, &FrmUpload::uploadFinished,
            Qt::QueuedConnection);

    // Loading the window clears the label and UploadCancelled (a new
    // uploader starts uncancelled).
    m_label1->clear();
}

FrmUpload::~FrmUpload() = default;

void FrmUpload::upload()
{
    if (m_uploader.isRunning())
        return;
    // Exit (and a second Upload) wait until this upload has ended.
    m_exit->setEnabled(false);
    // When the upload cannot start, finished is emitted inside UploadToClock. Because that
    // connection is queued, uploadFinished still runs afterwards and enables both buttons again.
    m_upload->setEnabled(false);
    const ClockPortSettings stored = readClockSettings();
    // An override such as "/dev/ttyUSB1" replaces the stored Poort, but the line settings always
    // come from the store.
    m_uploader.UploadToClock({m_portOverride.isEmpty() ? stored.port : m_portOverride, stored.line,
                              clockBasketPath(m_root)});
}

void FrmUpload::cancelUpload()
{
    m_uploader.cancel();
}

void FrmUpload::showProgress(int pigeon, int count)
{
    m_label1->setText(QStringLiteral("%1/%2").arg(pigeon).arg(count));
}

void FrmUpload::uploadFinished(const ClockUploader::Report &report)
{
    m_exit->setEnabled(true);
    m_upload->setEnabled(true);
    // A failure shows its message, with the port or system detail as informative text. Each
    // warning, such as the clock's limit, gets its own box without detail. A cancelled or
    // completed upload without warnings shows nothing.
    if (!report.result)
        warn(report.result.error, report.detail);
    for (const QString &warning : report.result.warnings)
        warn(warning, {});
    emit uploadEnded(report);
}

void FrmUpload::warn(const QString &text, const QString &detail)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(clockmessages::Title), text,
                    QMessageBox::Ok, this);
    box.setInformativeText(detail);
    // Modal, so the boxes show one after another.
    box.exec();
}

void FrmUpload::closeEvent(QCloseEvent *event)
{
    // Closed from the title bar during an upload: end it first, so the
    // port and the file are let go.
    m_uploader.cancel();
    // cancel() does nothing when no upload runs, and the window always closes.
    event->accept();
}

} // namespace zpv
