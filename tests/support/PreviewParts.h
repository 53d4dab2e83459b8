#pragma once
// The preview window's components, found by their object names as any
// caller finds them. A missing one ends the test run with its name.

#include "forms/NumEdit.h"
#include "forms/U_Preview7.h"
#include "platform/report/viewer/FindBar.h"
#include "platform/report/viewer/OutlinePanel.h"
#include "platform/report/viewer/ThumbnailStrip.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

struct PreviewParts {
    explicit PreviewParts(const TCF_Preview7& preview) : window(preview) {}

    template <class T>
    T* find(const char* name) const
    {
        T* found = window.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("The preview has no %s", name);
        return found;
    }

    const TCF_Preview7& window;
    QToolButton* B_Sair = find<QToolButton>("B_Sair");
    QToolButton* B_Imprime = find<QToolButton>("B_Imprime");
    QToolButton* firstPageButton = find<QToolButton>("SpeedButton3");
    QToolButton* priorPageButton = find<QToolButton>("SpeedButton4");
    TNumEdit* pageField = find<TNumEdit>("NumEdit1");
    QToolButton* nextPageButton = find<QToolButton>("SpeedButton5");
    QToolButton* lastPageButton = find<QToolButton>("SpeedButton6");
    QComboBox* zoomList = find<QComboBox>("TelmorComboBox1");
    QToolButton* B_Indice = find<QToolButton>("B_Indice");
    QToolButton* B_Miniaturas = find<QToolButton>("B_Miniaturas");
    QToolButton* B_Localizar = find<QToolButton>("B_Localizar");
    QToolButton* B_ExportaPDF = find<QToolButton>("B_ExportaPDF");
    QToolButton* B_Planilha = find<QToolButton>("B_Planilha");
    report::OutlinePanel* outlinePanel = find<report::OutlinePanel>("OutlinePanel");
    report::ThumbnailStrip* thumbnails = find<report::ThumbnailStrip>("ThumbnailStrip");
    report::FindBar* findBar = find<report::FindBar>("FindBar");
    QLabel* L_Status = find<QLabel>("L_Status");
    QToolButton* B_Cancelar = find<QToolButton>("B_Cancelar");
    QMenu* contextMenu = find<QMenu>("PopupMenu1");
    QAction* printAction = find<QAction>("Imprime1");
    QAction* goToPageAction = find<QAction>("Irparapgina1");
    QAction* zoomAction = find<QAction>("Zoom1");
    QAction* closeAction = find<QAction>("Sair1");
};
