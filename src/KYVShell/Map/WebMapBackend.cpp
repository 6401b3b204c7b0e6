#include "WebMapBackend.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "BaiduMapView.h"
#include "GoogleMapView.h"

namespace {

class EngineBackend : public WebMapBackend
{
public:
    QWidget* CreateView(KYV_MAP_TYPE type) override
    {
        if (type == KYV_MAP_TYPE_BAIDU)
            return new BaiduMapView();
        return new GoogleMapView();
    }

    void LoadPage(QWidget* view, const QUrl& url) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view))
            web->load(url);
    }

    void RunScript(QWidget* view, const QString& script) override
    {
        if (auto* web = qobject_cast<QWebEngineView*>(view))
            web->page()->runJavaScript(script);
    }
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
