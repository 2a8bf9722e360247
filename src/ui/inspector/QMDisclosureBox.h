#pragma once
// A box with a header (holding the disclosure button) and a content view that folds away. When
// it opens or closes it tells its delegate, which lays the surrounding panels out again.
#include <QToolButton>
#include <QWidget>

#include <functional>

class QMDisclosureBox : public QWidget {
    Q_OBJECT
public:
    QMDisclosureBox(QWidget* header, QWidget* content, QWidget* parent = nullptr);

    bool isDisclosed() const { return m_button->isChecked(); }
    QToolButton* disclosureButton() const { return m_button; }
    QWidget* disclosureHeaderView() const { return m_header; }
    QWidget* disclosureContentView() const { return m_content; }
    // Called with the box after every toggle.
    void setDelegate(std::function<void(QMDisclosureBox*)> delegate) { m_delegate = std::move(delegate); }

    void toggleDisclosure();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_header;
    QWidget* m_content;
    QToolButton* m_button;
    std::function<void(QMDisclosureBox*)> m_delegate;
};
