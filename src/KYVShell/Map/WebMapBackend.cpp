/*
 * Runs map scripts in web engine views, holding them back while a batch is open and dropping
 * station calls that a view's filter rejects. Each view gets one MapCallFilter, made on first use.
 * The filter is reset at both ends of every load and removed when the view is destroyed, along
 * with any scripts gathered for it. The outermost EndBatch joins each view's scripts into one run,
 * and loading a page first sends that view's pending scripts.
 */
#include "WebMapBackend.h"

#include <algorithm>
#include <utility>

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "BaiduMapView.h"
#include "GoogleMapView.h"
#include "MapScript.h"

namespace {

class EngineBackend : public WebMapBackend
{
public:
    QWidget* CreateView(KYV_MAP_TYPE type) override
    {
        // The cast gives both branches of the conditional one type.
        QWebEngineView* view = type == KYV_MAP_TYPE_BAIDU ? static_cast<QWebEngineView*>(new BaiduMapView())
                                                          : new GoogleMapView();
        // Before anyone else hears of a load, so that what is drawn once it has
        // finished is kept.
        FilterOf(view);
        return view;
    }

    void LoadPage(QWidget* view, const QUrl& url) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view)) {
            Send(web);
            // Pending scripts are sent before the load so they reach the old document in order,
            // and the filter is reset because the new document has no markers.
            FilterOf(web).Forget();
            web->load(url);
        }
    }

    void RunStationScript(QWidget* view, const MapStationCall& call, const QString& script) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view)) {
            // The filter decides from the call, the script and the milliseconds counted since the
            // first filter was made.
            if (FilterOf(web).Pass(call, script, m_Clock.elapsed()))
                Run(web, script);
        }
    }

    void RunScript(QWidget* view, const QString& script) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view))
            Run(web, script);
    }

    void BeginBatch() override { ++m_BatchDepth; }

    void EndBatch() override
    {
        // An EndBatch with no open batch is ignored, and an inner one only lowers the depth.
        if (m_BatchDepth == 0 || --m_BatchDepth > 0)
            return;
        // The list is taken and then cleared before any script runs, so the member is empty
        // whatever state the move left it in.
        const QVector<Gathered> gathered = std::move(m_Gathered);
        m_Gathered.clear();
        for (const Gathered& view : gathered)
            static_cast<QWebEngineView*>(view.view)->page()->runJavaScript(JoinMapScripts(view.scripts));
    }

private:
    void Run(QWebEngineView* web, const QString& script)
    {
        if (m_BatchDepth == 0) {
            web->page()->runJavaScript(script);
            return;
        }
        // Registering the view makes its destroyed handler erase its gathered entry, so EndBatch's
        // static_cast never reaches a deleted view.
        FilterOf(web);  // a view gone before the batch ends takes its scripts along
        const auto it = FindGathered(web);
        if (it != m_Gathered.end())
            it->scripts.append(script);
        else
            m_Gathered.append({web, {script}});
    }

    // The view's gathered scripts as one run.
    void Send(QWebEngineView* web)
    {
        const auto it = FindGathered(web);
        if (it == m_Gathered.end())
            return;
        const QStringList scripts = std::move(it->scripts);
        m_Gathered.erase(it);
        web->page()->runJavaScript(JoinMapScripts(scripts));
    }

    struct Gathered
    {
        QObject* view;
        QStringList scripts;
    };

    QVector<Gathered>::iterator FindGathered(const QObject* view)
    {
        return std::find_if(m_Gathered.begin(), m_Gathered.end(),
                            [view](const Gathered& gathered) { return gathered.view == view; });
    }

    // Calls sent while a document loads may be lost, and a new document has no
    // markers: both ends of a load forget what was sent.
    MapCallFilter& FilterOf(QWebEngineView* view)
    {
        auto it = m_Filters.find(view);
        if (it != m_Filters.end())
            return *it;
        // Both ends of a load reset the view's filter, and using the view as the connection's
        // context ties these connections to its life.
        const auto forget = [this, view] { m_Filters[view].Forget(); };
        QObject::connect(view, &QWebEngineView::loadStarted, view, forget);
        QObject::connect(view, &QWebEngineView::loadFinished, view, forget);
        // On destruction the filter and any gathered scripts for the view are dropped, so neither
        // container keeps a key for a gone view.
        QObject::connect(view, &QObject::destroyed, [this](QObject* gone) {
            m_Filters.remove(gone);
            const auto it = FindGathered(gone);
            if (it != m_Gathered.end())
                m_Gathered.erase(it);
        });
        // The clock starts with the first filter, and every later elapsed time counts from then.
        if (!m_Clock.isValid())
            m_Clock.start();
        return *m_Filters.insert(view, MapCallFilter());
    }

    QHash<QObject*, MapCallFilter> m_Filters;
    QElapsedTimer m_Clock;
    int m_BatchDepth = 0;
    QVector<Gathered> m_Gathered;  // views with scripts, in the order of their first
};

WebMapBackend* g_Backend = nullptr;

} // namespace

// The backend is fixed at construction, so EndBatch reaches the same backend as BeginBatch even if
// SetWebMapBackend is called in between.
MapScriptBatch::MapScriptBatch() : m_Backend(CurrentWebMapBackend())
{
    m_Backend.BeginBatch();
}

MapScriptBatch::~MapScriptBatch()
{
    m_Backend.EndBatch();
}

WebMapBackend& WebEngineMapBackend()
{
    // Made on first use and kept for the rest of the process.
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
    // Any kind other than DeleteBase takes the rover delete.
    RunMapScript(view, {kind, name},
                 kind == MapStationCall::DeleteBase ? DeleteBaseStationScript(name) : DeleteMoveStationScript(name));
}

void ClearMapStations(QWidget* view, MapStationCall::Kind kind)
{
    // Any kind other than ClearBases or ClearRovers clears all stations.
    const QString script = kind == MapStationCall::ClearBases    ? ClearBaseStationsScript()
                           : kind == MapStationCall::ClearRovers ? ClearRoverStationsScript()
                                                                 : ClearStationsScript();
    RunMapScript(view, {kind, QString()}, script);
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
    // The script is injected at document creation, in the main world of the top frame only. The
    // config is read once here, so every later document gets the text read at install time.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(MapServiceConfigScript(ReadMapServiceConfig(MapServiceConfigPath(), service), service));
    view->page()->scripts().insert(script);
}
