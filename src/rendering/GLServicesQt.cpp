/*
 * Makes one QOpenGLContext in Qt's global share group and keeps it usable without a window through
 * an offscreen surface. prepareApplication has to run before the application object, create after
 * it, because the global share context comes into being with the application. Everything else
 * works from that context and surface pair, or asks Qt which context is current, since the views'
 * contexts take turns with this one.
 */
#include "rendering/GLServicesQt.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

GLServicesQt::GLServicesQt() = default;

void GLServicesQt::prepareApplication()
{
    // Qt reads this attribute while the application is being constructed; set later, there would
    // be no global share context for create to join.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(sharedSurfaceFormat());
}

QSurfaceFormat GLServicesQt::sharedSurfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapInterval(1);
    return format;
}

std::unique_ptr<GLServicesQt> GLServicesQt::create()
{
    // Checked before any Qt OpenGL object is made, as those need the platform plug-in that a GUI
    // application loads.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qmLog("OpenGL: Qt contexts need a GUI application");
        return nullptr;
    }
    const DriverKeeper keepDriver;
    std::unique_ptr<GLServicesQt> services(new GLServicesQt);
    QOpenGLContext* group = QOpenGLContext::globalShareContext();
    if (!group)
        qmLog("OpenGL: Qt has no global share context; views will not share textures");

    services->m_context = std::make_unique<QOpenGLContext>();
    // Following the group's own format keeps the two contexts compatible for sharing. Format and
    // share context only take effect in create() below, so both are set first.
    services->m_context->setFormat(group ? group->format() : sharedSurfaceFormat());
    services->m_context->setShareContext(group);
    if (!services->m_context->create()) {
        qmLog("OpenGL: cannot create a Qt OpenGL context");
        return nullptr;
    }
    services->m_surface = std::make_unique<QOffscreenSurface>();
    // Uses the format the context really received, which may differ from the one requested; hence
    // the surface is made after the context.
    services->m_surface->setFormat(services->m_context->format());
    services->m_surface->create();
    if (!services->m_surface->isValid() || !services->makeCurrent()) {
        qmLog("OpenGL: cannot make the Qt OpenGL context current");
        return nullptr;
    }
    QOpenGLContext* context = services->m_context.get();
    // The context is current by now, as loadFunctions requires. A failure here or above frees the
    // context and surface through the destructor.
    if (!services->loadFunctions([context](const char* name) { return context->getProcAddress(name); })) {
        qmLog("OpenGL: the renderer has no framebuffer objects");
        return nullptr;
    }
    return services;
}

GLServicesQt::~GLServicesQt()
{
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
    // The context goes before the surface it may have been current on.
    m_context.reset();
    m_surface.reset();
}

bool GLServicesQt::makeCurrent()
{
    return m_context && m_surface && m_context->makeCurrent(m_surface.get());
}

void GLServicesQt::doneCurrent()
{
    // A view's context that is current is left alone.
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
}

bool GLServicesQt::isShareGroupCurrent() const
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // True for a view's context as well as for our own, which is why ensureCurrent does not switch
    // away while a view is drawing.
    return current && m_context && QOpenGLContext::areSharing(current, m_context.get());
}

GLuint GLServicesQt::defaultFramebuffer() const
{
    // Asks the current context, not m_context: inside a QOpenGLWidget the default is the widget's
    // own framebuffer object, and binding 0 there would miss it.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    return current ? current->defaultFramebufferObject() : 0;
}

bool GLServicesQt::withTemporaryContext(const std::function<void()>& body)
{
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    // The surface is remembered too, because Qt can only make a context current together with one.
    QSurface* previousSurface = previous ? previous->surface() : nullptr;

    bool ran = false;
    {
        // No share context is set, so objects made by body stay apart from the group. The inner
        // block destroys this context before the previous one returns.
        QOpenGLContext temporary;
        temporary.setFormat(sharedSurfaceFormat());
        if (temporary.create() && temporary.makeCurrent(m_surface.get())) {
            body();
            ran = true;
            temporary.doneCurrent();
        }
    }
    // Also needed when the temporary context failed to become current. With no previous context,
    // nothing is current afterwards.
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    return ran;
}
