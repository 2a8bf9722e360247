#pragma once
// The send panel of "Send Project…": who the message goes to (name and address, kept as
// settings for the next time), its subject, and a short description of the project that becomes
// the body. Send and Cancel end the modal run; the document decides what happens then.
#include "document/QMSendToWebPagePanel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class QMSendToWebPageDialog : public QDialog, public QMSendToWebPagePanel {
    Q_OBJECT
public:
    explicit QMSendToWebPageDialog(QWidget* parent = nullptr);

    // QMSendToWebPagePanel: the fields show the settings and an empty description; Send stores
    // the recipient as settings and confirms, Cancel (or closing the panel) does not.
    QString runModal(QMDocument& document) override;

    QLineEdit* recipientNameField() const { return m_name; }
    QLineEdit* recipientAddressField() const { return m_address; }
    QLineEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_subject;
    QPlainTextEdit* m_description;
    QLabel* m_file;
    QPushButton* m_send;
    QPushButton* m_cancel;
};
