// Opens the preview window on the R08-shaped synthetic report, to look at it.
// Usage: preview_demo [rows] [--grab file.png] [--zoom index] [--page n] [--find text]
//                     [--grab-generating file.png] [--xlsx file.xlsx] [--size WxH]
// With --grab the window is saved as a picture and closed once the report shows;
// --grab-generating saves it while the third page is being laid out; --xlsx
// writes the spreadsheet before closing.

#include "SyntheticReport.h"
#include "NumEdit.h"
#include "U_Preview7.h"
#include "platform/report/viewer/FindBar.h"
#include "platform/report/viewer/ReportViewer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int rows = 6000, zoom = -1, page = 0;
    QString grab, find, grabGenerating, xlsx, size;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--grab") && i + 1 < args.size())
            grab = args[++i];
        else if (args[i] == QLatin1String("--zoom") && i + 1 < args.size())
            zoom = args[++i].toInt();
        else if (args[i] == QLatin1String("--page") && i + 1 < args.size())
            page = args[++i].toInt();
        else if (args[i] == QLatin1String("--find") && i + 1 < args.size())
            find = args[++i];
        else if (args[i] == QLatin1String("--grab-generating") && i + 1 < args.size())
            grabGenerating = args[++i];
        else if (args[i] == QLatin1String("--xlsx") && i + 1 < args.size())
            xlsx = args[++i];
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            size = args[++i];
        else
            rows = args[i].toInt();
    }
    auto rep = bench::makeSyntheticR08({rows, 24, 10});
    TCF_Preview7 preview;
    auto* zoomList = preview.findChild<QComboBox*>(QStringLiteral("TelmorComboBox1"));
    auto* findBar = preview.findChild<report::FindBar*>();
    if (!grab.isEmpty()) {
        // Act once the report is complete (timers also run while it generates).
        QObject::connect(preview.viewer(), &report::ReportViewer::documentChanged, &preview, [&] {
          if (!preview.viewer()->document())
              return;
          QTimer::singleShot(200, &preview, [&] {
            if (zoom >= 0) {
                zoomList->setCurrentIndex(zoom);
                emit zoomList->activated(zoom);
            }
            if (page > 0)
                preview.viewer()->gotoPage(page);
            if (!xlsx.isEmpty())
                preview.ExportaPlanilha(xlsx);
            if (!find.isEmpty()) {
                findBar->activate();
                findBar->editor()->setText(find);
                findBar->findNext();
            }
            if (zoom >= 0 || page > 0 || !find.isEmpty())
                zoomList->setFocus();
            QTimer::singleShot(300, &preview, [&] {
                preview.grab().save(grab);
                preview.close();
            });
          });
        });
    }
    if (!grabGenerating.isEmpty()) {
        QObject::connect(rep.get(), &report::Report::documentStarted, &preview, [&](report::Document* doc) {
            QObject::connect(doc, &report::Document::pageAdded, &preview, [&](int index) {
                if (index == 2)
                    preview.grab().save(grabGenerating);
            });
        });
    }
    if (const QStringList wh = size.split(QLatin1Char('x')); wh.size() == 2)
        preview.resize(wh[0].toInt(), wh[1].toInt());   // where no window manager maximizes it
    preview.Execute(rep.get());
    return 0;
}
