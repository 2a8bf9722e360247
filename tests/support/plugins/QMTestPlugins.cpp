// Plug-in modules for the loader's tests, one per compile definition: each is refused for a
// different reason, except Aurora, a second plug-in that is accepted (a light animation), and
// Stumble, accepted but throwing once it animates.
#include "animation/behaviors/QMBehaviorPluginInterface.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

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

// Faults of plug-ins written carelessly: exceptions out of their calls, and a call of a
// function that no library defines (the module links, the symbol stays unresolved).
class ThrowingTitlePlugin : public TestPlugin {
public:
    QString title() const override { throw std::runtime_error("no title today"); }
};

extern "C" void qmTestFunctionThatNoLibraryDefines();
class UnresolvedPlugin : public TestPlugin {
public:
    QString title() const override
    {
        qmTestFunctionThatNoLibraryDefines();
        return QStringLiteral("Unresolved");
    }
};

class StumblingPlugin : public TestPlugin {
public:
    int behaviorType() const override { return QMBehaviorTypeAnimation; }
    QString title() const override { return QStringLiteral("Stumble"); }
    void animateObjects(const QMOpenGLObjectList&, int time) override
    {
        if (time >= 2)
            throw std::logic_error("lost its footing");
    }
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
#elif defined(QM_TEST_PLUGIN_FactoryThrows)
QM_TEST_EXPORT const char qmBehaviorPluginPrincipalClass[] = "QMTestFactoryThrows";
QM_TEST_EXPORT QMBehaviorPluginInterface* qmCreateBehaviorPlugin()
{
    throw std::bad_alloc();
}
#elif defined(QM_TEST_PLUGIN_TitleThrows)
using QMTestTitleThrows = ThrowingTitlePlugin;
QM_BEHAVIOR_PLUGIN(QMTestTitleThrows)
#elif defined(QM_TEST_PLUGIN_Unresolved)
using QMTestUnresolved = UnresolvedPlugin;
QM_BEHAVIOR_PLUGIN(QMTestUnresolved)
#elif defined(QM_TEST_PLUGIN_Stumble)
using QMTestStumble = StumblingPlugin;
QM_BEHAVIOR_PLUGIN(QMTestStumble)
// Leaves a file when the library is loaded, so tests see which commands load plug-ins.
__attribute__((constructor)) static void markLoaded()
{
    if (const char* marker = std::getenv("QM_TEST_PLUGIN_LOADED_MARKER"))
        if (std::FILE* file = std::fopen(marker, "w"))
            std::fclose(file);
}
#elif defined(QM_TEST_PLUGIN_Aurora)
using QMTestAurora = TestPlugin;
QM_BEHAVIOR_PLUGIN(QMTestAurora)
#else
#error "one QM_TEST_PLUGIN_ variant must be defined"
#endif
