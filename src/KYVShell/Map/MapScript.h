#pragma once
// The exact text of every call the client makes into a web map page. The only
// place a page call is written; the views run these texts and nothing else.
//
// A station name goes in as a JavaScript string literal made in one pass: '"',
// '\', control characters and U+2028/U+2029 are escaped, everything else stays
// as it is, so an ordinary name gives the plain quoted text and no name can end
// the literal or be read as a placeholder.

#include <QString>
#include <QStringList>

QString MapScriptStringLiteral(const QString& text);

QString BaiduDrawBaseStationScript(const QString& name, double b, double l, double h, int status);
QString BaiduDrawMoveStationScript(const QString& name, double b, double l, double h);
QString GoogleDrawBaseStationScript(const QString& name, double b, double l, double h);
QString GoogleDrawMoveStationScript(const QString& name, double b, double l);
QString DeleteBaseStationScript(const QString& name);
QString DeleteMoveStationScript(const QString& name);
QString SetMapCenterScript(double latitude, double longitude);
QString ClearStationsScript();
QString ClearBaseStationsScript();
QString ClearRoverStationsScript();

// Scripts sent together as one run in the page: one script as it is; more, each in a
// block of its own, in their order, so that one that fails leaves the next to run
// (its error is raised again on its own, as a separate run's would be).
QString JoinMapScripts(const QStringList& scripts);
