#pragma once
// A ready-made 3-D point picker for a plug-in's option panel (public, header only, so a plug-in
// uses it without any symbol of the program). It holds the delegate the plug-in sets and sits in
// front of the program's point selector, which the panel widget supplies as a QM3DSelection;
// without one it keeps the point itself. The selector reports the user's changes to
// selector3DDidChange, which is passed on to the delegate; the delegate then reads the point.
//
// In a panel: make an empty QWidget of the size wanted (about 260 × 200) where the picker goes
// and call placeIn(widget). When the program shows the panel it fills each such widget with its
// point selector and hands it to the picker; the point set before is kept.
#include <QObject>
#include <QVariant>

class QMPlugin3DSelector;

// Told of every change the user makes; usually the plug-in.
class QMPlugin3DSelectorDelegate {
public:
    virtual void selector3DDidChange(QMPlugin3DSelector* sender) = 0;

protected:
    ~QMPlugin3DSelectorDelegate() = default;
};

// The point selector a panel shows: it keeps a point and tells its delegate of user changes.
class QM3DSelection {
public:
    virtual void setDelegate(QMPlugin3DSelector* delegate) = 0;
    virtual void set3DSelection(const float* point) = 0;
    virtual void get3DSelection(float* point) const = 0;
    // Takes the values of the selector's sliders and fields; the action of those controls.
    virtual void update3DSelection(QObject* sender) = 0;

protected:
    ~QM3DSelection() = default;
};

class QMPlugin3DSelector {
public:
    explicit QMPlugin3DSelector(QM3DSelection* selector = nullptr)
        : m_selector(selector)
    {
    }

    // The dynamic property that marks a panel's placeholder widget; its value is the picker.
    static constexpr const char* placeholderProperty = "QMPlugin3DSelector";
    void placeIn(QObject* placeholder)
    {
        placeholder->setProperty(placeholderProperty, QVariant::fromValue(static_cast<void*>(this)));
    }
    // The program's selector takes over, starting from the point kept so far.
    void setSelector(QM3DSelection* selector)
    {
        m_selector = selector;
        if (m_selector) {
            m_selector->setDelegate(this);
            m_selector->set3DSelection(m_point);
        }
    }

    QMPlugin3DSelectorDelegate* delegate() const { return m_delegate; }
    void setDelegate(QMPlugin3DSelectorDelegate* delegate) { m_delegate = delegate; }
    QM3DSelection* selector() const { return m_selector; }

    // Makes this the selector's delegate, then shows the point.
    void set3DSelection(const float* point)
    {
        for (int i = 0; i < 3; ++i)
            m_point[i] = point[i];
        if (m_selector) {
            m_selector->setDelegate(this);
            m_selector->set3DSelection(point);
        }
    }
    void get3DSelection(float* point) const
    {
        if (m_selector) {
            m_selector->get3DSelection(point);
            return;
        }
        for (int i = 0; i < 3; ++i)
            point[i] = m_point[i];
    }
    void update3DSelection(QObject* sender)
    {
        if (m_selector)
            m_selector->update3DSelection(sender);
    }
    // From the selector: the user changed the point.
    void selector3DDidChange(QObject* sender)
    {
        if (m_selector)
            m_selector->get3DSelection(m_point);
        if (m_delegate)
            m_delegate->selector3DDidChange(this);
    }

private:
    QM3DSelection* m_selector = nullptr;
    QMPlugin3DSelectorDelegate* m_delegate = nullptr;
    float m_point[3] = { 0, 0, 0 };
};
