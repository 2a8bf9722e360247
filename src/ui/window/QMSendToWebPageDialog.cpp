/*
 * Asks for the recipient and a description of the project, then tells the document whether to
 * send. The constructor builds the fields once; each runModal() fills them afresh, blocks until
 * the user decides, and calls either doSendToWebPage() or cancelSendToWebPage(). The recipient
 * passes through the settings, while the description goes back as the return value.
 */
#include "ui/window/QMSendToWebPageDialog.h"

#include "document/QMDocument.h"
#include "foundation/Settings.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QMSendToWebPageDialog::QMSendToWebPageDialog(QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_address(new QLineEdit(this))
    , m_subject(new QLineEdit(this))
    , m_description(new QPlainTextEdit(this))
    , m_file(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Send Project to Quillmere Web Page"));
    setAccessibleName(QStringLiteral("Send project"));
    setModal(true);

    auto* intro = new QLabel(QStringLiteral("Your mail program opens a new message with the project "
                                            "attached. Describe your project in a few words:"),
        this);
    intro->setWordWrap(true);

    m_name->setAccessibleName(QStringLiteral("Recipient name"));
    m_address->setAccessibleName(QStringLiteral("Recipient address"));
    m_address->setPlaceholderText(QStringLiteral("name@example.com"));
    m_subject->setAccessibleName(QStringLiteral("Subject"));
    m_subject->setText(QMDocument::webPageMailSubject());
    // The maker reads the subject to sort submissions.
    m_subject->setReadOnly(true);
    m_description->setAccessibleName(QStringLiteral("Project description"));
    // Tab moves on to the next field; otherwise it would insert a tab and hold keyboard users in
    // the editor.
    m_description->setTabChangesFocus(true);
    m_file->setAccessibleName(QStringLiteral("Attached file"));
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("To:"), m_name);
    form->addRow(QStringLiteral("Address:"), m_address);
    form->addRow(QStringLiteral("Subject:"), m_subject);
    form->addRow(QStringLiteral("Attachment:"), m_file);
    // A buddy ties each label to its field for keyboard access and assistive tools. The casts give
    // the braced list a single element type.
    for (QWidget* field : { static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_address),
             static_cast<QWidget*>(m_subject), static_cast<QWidget*>(m_file) })
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            label->setBuddy(field);

    auto* buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_send = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setDefault(true);
    // The buttons only end exec(); what follows from the answer is decided in runModal().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Project description:"), this));
    layout->addWidget(m_description, 1);
    layout->addWidget(buttons);
    resize(480, 360);
}

QString QMSendToWebPageDialog::runModal(QMDocument& document)
{
    Settings& settings = Settings::standardSettings();
    m_name->setText(QMDocument::projectSubmissionName());
    m_address->setText(settings.stringForKey(QMDocument::projectSubmissionAddressKey));
    // The panel can be run again, so the text of an earlier run must not reappear.
    m_description->clear();
    m_file->setText(QFileInfo(document.fileName()).fileName());
    m_file->setToolTip(document.fileName());
    m_description->setFocus();
    // Escape and closing the window count as rejection, so they take the cancel path too.
    if (exec() == QDialog::Accepted) {
        // Stored before the document is called, so settings read from then on hold what was typed,
        // without outer spaces. An empty name or address is stored as well.
        settings.setString(m_name->text().trimmed(), QMDocument::projectSubmissionNameKey);
        settings.setString(m_address->text().trimmed(), QMDocument::projectSubmissionAddressKey);
        document.doSendToWebPage();
    } else {
        document.cancelSendToWebPage();
    }
    hide();
    // Returned after the document was called, and after Cancel too, so a text here does not mean
    // that anything was sent.
    return m_description->toPlainText();
}
