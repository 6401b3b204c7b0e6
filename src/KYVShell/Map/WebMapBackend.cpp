#include "WebMapBackend.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "BaiduMapView.h"
#include "GoogleMapView.h"
#include "MapScript.h"

namespace {

// The scripts of one view: what was sent (for the filter) and what waits for the
// next run.
struct ViewCalls
{
    MapCallFilter filter;
    QStringList pending;
    QTimer* timer = nullptr;  // a child of the view
};

class EngineBackend : public WebMapBackend
{
public:
    QWidget* CreateView(KYV_MAP_TYPE type) override
    {
        QWebEngineView* view = type == KYV_MAP_TYPE_BAIDU ? static_cast<QWebEngineView*>(new BaiduMapView())
                                                          : new GoogleMapView();
        // Before anyone else hears of a load, so that what is drawn once it has
        // finished is kept.
        CallsOf(view);
        return view;
    }

    void LoadPage(QWidget* view, const QUrl& url) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view)) {
            // What was asked before the load goes to the document it was asked of.
            Flush(web);
            CallsOf(web).filter.Forget();
            web->load(url);
        }
    }

    void RunStationScript(QWidget* view, const MapStationCall& call, const QString& script) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view)) {
            ViewCalls& calls = CallsOf(web);
            if (calls.filter.Pass(call, script, m_Clock.elapsed()))
                Queue(calls, script);
        }
    }

    void RunScript(QWidget* view, const QString& script) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view))
            Queue(CallsOf(web), script);
    }

    void Flush(QWidget* view) override
    {
        auto* web = qobject_cast<QWebEngineView*>(view);
        const auto it = web ? m_Views.find(web) : m_Views.end();
        if (it == m_Views.end() || it->pending.isEmpty())
            return;
        it->timer->stop();
        const QStringList scripts = std::exchange(it->pending, QStringList());
        web->page()->runJavaScript(JoinMapScripts(scripts));
    }

private:
    static void Queue(ViewCalls& calls, const QString& script)
    {
        calls.pending << script;
        if (!calls.timer->isActive())
            calls.timer->start();
    }

    // Calls sent while a document loads may be lost, and a new document has no
    // markers: both ends of a load forget what was sent.
    ViewCalls& CallsOf(QWebEngineView* view)
    {
        auto it = m_Views.find(view);
        if (it != m_Views.end())
            return *it;
        const auto forget = [this, view] { m_Views[view].filter.Forget(); };
        QObject::connect(view, &QWebEngineView::loadStarted, view, forget);
        QObject::connect(view, &QWebEngineView::loadFinished, view, forget);
        QObject::connect(view, &QObject::destroyed, [this](QObject* gone) { m_Views.remove(gone); });
        if (!m_Clock.isValid())
            m_Clock.start();
        ViewCalls calls;
        calls.timer = new QTimer(view);
        calls.timer->setSingleShot(true);
        calls.timer->setInterval(kMapScriptWindowMs);
        QObject::connect(calls.timer, &QTimer::timeout, view, [this, view] { Flush(view); });
        return *m_Views.insert(view, calls);
    }

    QHash<QObject*, ViewCalls> m_Views;
    QElapsedTimer m_Clock;
};

WebMapBackend* g_Backend = nullptr;

} // namespace

WebMapBackend& WebEngineMapBackend()
{
    static EngineBackend engine;
    return engine;
}

WebMapBackend& CurrentWebMapBackend()
{
    return g_Backend ? *g_Backend : WebEngineMapBackend();
}

void SetWebMapBackend(WebMapBackend* backend)
{
    g_Backend = backend;
}

void RunMapScript(QWidget* view, const QString& script)
{
    if (view)
        CurrentWebMapBackend().RunScript(view, script);
}

void RunMapScript(QWidget* view, const MapStationCall& call, const QString& script)
{
    if (view)
        CurrentWebMapBackend().RunStationScript(view, call, script);
}

void DeleteMapStation(QWidget* view, MapStationCall::Kind kind, const QString& name)
{
    RunMapScript(view, {kind, name},
                 kind == MapStationCall::DeleteBase ? DeleteBaseStationScript(name) : DeleteMoveStationScript(name));
}

void ClearMapStations(QWidget* view, MapStationCall::Kind kind)
{
    const QString script = kind == MapStationCall::ClearBases    ? ClearBaseStationsScript()
                           : kind == MapStationCall::ClearRovers ? ClearRoverStationsScript()
                                                                 : ClearStationsScript();
    RunMapScript(view, {kind, QString()}, script);
}

QString JoinMapScripts(const QStringList& scripts)
{
    if (scripts.size() == 1)
        return scripts.first();
    QString joined;
    for (const QString& script : scripts)
        joined += QStringLiteral("try { ") + script + QStringLiteral(" } catch (e) { console.error('Uncaught ' + e); }\n");
    return joined;
}

void FlushMapScripts(QWidget* view)
{
    if (view)
        CurrentWebMapBackend().Flush(view);
}

void LoadMapPageInto(QWidget* view, const QUrl& url)
{
    if (view)
        CurrentWebMapBackend().LoadPage(view, url);
}

void InstallMapServiceConfig(QWebEngineView* view, MapService service)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("KYVMapConfig"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(MapServiceConfigScript(ReadMapServiceConfig(MapServiceConfigPath(), service), service));
    view->page()->scripts().insert(script);
}
