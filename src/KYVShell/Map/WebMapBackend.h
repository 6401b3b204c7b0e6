#pragma once
// Where the two web map views meet the web engine: making a view, loading its
// page and running a script in it. The client uses the web engine; a test puts
// in a backend of its own: a sink that keeps the scripts, or plain stand-in
// widgets so that building the display starts no engine.

#include <QString>
#include <QUrl>

#include "KYVDefines.h"
#include "MapCallFilter.h"
#include "MapServiceConfig.h"

class QWebEngineView;
class QWidget;

class WebMapBackend
{
public:
    virtual ~WebMapBackend() = default;
    // A new view without parent for map type KYV_MAP_TYPE_BAIDU or KYV_MAP_TYPE_GOOGLE.
    virtual QWidget* CreateView(KYV_MAP_TYPE type) = 0;
    virtual void LoadPage(QWidget* view, const QUrl& url) = 0;
    // Hands the script to the page and returns at once; no result comes back.
    virtual void RunScript(QWidget* view, const QString& script) = 0;
    // A script that draws, deletes or clears stations; a backend may leave out what
    // the page would ignore. This one runs every script.
    virtual void RunStationScript(QWidget* view, const MapStationCall& call, const QString& script)
    {
        (void)call;
        RunScript(view, script);
    }
    // Between the two, the scripts for a view may be gathered and sent as one run
    // when the outermost batch ends; this one sends each at once.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// The web engine's backend. It leaves out the rover draws that cannot change a page
// (MapCallFilter), one filter a view, forgotten whenever the view loads a document.
// Within a batch it gathers a view's scripts into one run (JoinMapScripts), sent in
// their order when the batch ends, before a page load asked for in it: each run of a
// script costs the page process memory until its next full garbage collection,
// whatever the script, and the display draws its stations many at a time.
WebMapBackend& WebEngineMapBackend();
// The backend in use: the web engine's unless a test set another.
WebMapBackend& CurrentWebMapBackend();
// backend is borrowed until it is replaced; null goes back to the web engine.
void SetWebMapBackend(WebMapBackend* backend);

// The scripts sent to the views while it lives go as one run a view (where the
// backend in use gathers them), at its end: for the draws of many stations made at
// one time.
class MapScriptBatch
{
public:
    MapScriptBatch();
    ~MapScriptBatch();
    MapScriptBatch(const MapScriptBatch&) = delete;
    MapScriptBatch& operator=(const MapScriptBatch&) = delete;

private:
    WebMapBackend& m_Backend;
};

// The steps both views share, through the backend in use; a null view does nothing.
void RunMapScript(QWidget* view, const QString& script);
void RunMapScript(QWidget* view, const MapStationCall& call, const QString& script);
// The calls both pages take alike. kind DeleteBase or DeleteRover: the station's
// delete; ClearBases, ClearRovers or ClearAll: the matching clear.
void DeleteMapStation(QWidget* view, MapStationCall::Kind kind, const QString& name);
void ClearMapStations(QWidget* view, MapStationCall::Kind kind);
void LoadMapPageInto(QWidget* view, const QUrl& url);
// Reads the view's service from "KYVMapConfig.json" and puts it into every
// document of the view's page before the page's own scripts run.
void InstallMapServiceConfig(QWebEngineView* view, MapService service);
