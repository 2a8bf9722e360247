// Plug-in modules for the loader's tests, one per compile definition: each is refused for a
// different reason, except Aurora, a second plug-in that is accepted (a light animation).
#include "animation/behaviors/QMBehaviorPluginInterface.h"

namespace {

class TestPlugin : public QMBehaviorPluginInterface {
public:
    void setPluginController(QMBehaviorPluginController*) override { }
    void initWithDictionary(const QVariantMap&) override { }
    QVariantMap encodedDictionary() const override { return {}; }
    int behaviorType() const override { return QMBehaviorTypeLight; }
    QString title() const override { return QStringLiteral("Aurora"); }
    QObject* optionsView() override { return nullptr; }
    void showBehaviorOptions() override { }
    void animateObjects(const QMOpenGLObjectList&, int) override { }
};

// Built against an older interface: its operations are not those of version 2.0.
class OldTestPlugin : public TestPlugin {
public:
    int pluginInterfaceVersion() const override { return 0x0105; }
};

} // namespace

#define QM_TEST_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(QM_TEST_PLUGIN_NoClass)
// A factory but no principal class name.
QM_TEST_EXPORT QMBehaviorPluginInterface* qmCreateBehaviorPlugin()
{
    return new TestPlugin;
}
#elif defined(QM_TEST_PLUGIN_NoInstance)
QM_TEST_EXPORT const char qmBehaviorPluginPrincipalClass[] = "QMTestNoInstance";
QM_TEST_EXPORT QMBehaviorPluginInterface* qmCreateBehaviorPlugin()
{
    return nullptr;
}
#elif defined(QM_TEST_PLUGIN_OldVersion)
QM_TEST_EXPORT const char qmBehaviorPluginPrincipalClass[] = "QMTestOldVersion";
QM_TEST_EXPORT QMBehaviorPluginInterface* qmCreateBehaviorPlugin()
{
    return new OldTestPlugin;
}
#elif defined(QM_TEST_PLUGIN_Aurora)
using QMTestAurora = TestPlugin;
QM_BEHAVIOR_PLUGIN(QMTestAurora)
#else
#error "one QM_TEST_PLUGIN_ variant must be defined"
#endif
