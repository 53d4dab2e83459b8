#pragma once
// Runs the report form's request the way the headless export does, and reads
// what was printed from the page model.

#include "platform/report/BandedReport.h"
#include "platform/report/PageModel.h"
#include "reports/camara_resfriamento/U_RMapeamentoCamaraResfriamentoV7.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/LookupComboBox.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct ReportChoice {
    double line = 10;
    QDate date = QDate(2026, 3, 5);
    QString destinos, lotes, camaras;
    bool conformePara = true;
    bool assinaturas = false;
};

struct ReportRun {
    std::unique_ptr<TF_RMapeamentoCamaraResfriamentoV7> form;
    std::shared_ptr<report::Document> doc;
    QString error;      // the message when the request failed
    QString pdf;        // the file asked for
    int pages = 0;

    // Fills a new form as a user would and runs the request into a PDF in `dir`.
    static ReportRun make(const ReportChoice& c, const QTemporaryDir& dir,
                          const std::function<void(TF_RMapeamentoCamaraResfriamentoV7&)>& before = {})
    {
        ReportRun r;
        r.form = std::make_unique<TF_RMapeamentoCamaraResfriamentoV7>();
        TF_RMapeamentoCamaraResfriamentoV7& f = *r.form;
        f.FormShow();
        f.DBLookupComboBoxLinha->setKeyValue(c.line);
        f.DBLookupComboBoxLinhaCloseUp();
        f.cxDateEditDataAbate->setDate(c.date);
        f.edtDestinos->setPlainText(c.destinos);
        f.edtLote->setPlainText(c.lotes);
        f.edtCamara->setPlainText(c.camaras);
        f.chkExibirConformePara->setChecked(c.conformePara);
        f.chkExibirAssinatura->setChecked(c.assinaturas);
        if (before)
            before(f);
        static int n = 0;
        r.pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(++n));
        try {
            r.pages = f.ExportaPDF(r.pdf);
        } catch (const std::exception& e) {
            r.error = QString::fromUtf8(e.what());
        }
        r.doc = f.ppRel().document();
        return r;
    }

    // Texts of an element on a page, in drawing order.
    QStringList texts(int page, const QString& element) const
    {
        QStringList out;
        for (const report::Primitive* p : report::findPrimitives(doc->page(page), element))
            out << p->text;
        return out;
    }
    // Texts of an element over the whole document.
    QStringList texts(const QString& element) const
    {
        QStringList out;
        for (int i = 0; i < doc->pageCount(); ++i)
            out << texts(i, element);
        return out;
    }
    int count(const QString& element) const { return int(texts(element).size()); }

    // The pages of a chamber's section: from the page its header prints on
    // to the page before the next section or the summary.
    QList<int> sectionPages(const QString& camara) const
    {
        QList<int> pages;
        bool inside = false;
        for (int i = 0; i < doc->pageCount(); ++i) {
            const QStringList headers = texts(i, QStringLiteral("ppDBTextCamara"));
            if (!headers.isEmpty())
                inside = headers.contains(camara);
            if (!texts(i, QStringLiteral("ppLabelResumo1")).isEmpty())
                inside = false;
            if (inside)
                pages << i;
        }
        return pages;
    }
    // The carcass grid's rows of a section as "lot/seq/side".
    QStringList gridRows(const QString& camara) const
    {
        QStringList rows;
        for (int page : sectionPages(camara)) {
            const QStringList lot = texts(page, QStringLiteral("ppDBTextGrade1"));
            const QStringList seq = texts(page, QStringLiteral("ppDBTextGrade2"));
            const QStringList side = texts(page, QStringLiteral("ppDBTextGrade3"));
            for (int i = 0; i < lot.size(); ++i)
                rows << lot[i] + QLatin1Char('/') + seq.value(i) + QLatin1Char('/') + side.value(i);
        }
        return rows;
    }
    int summaryPage() const
    {
        for (int i = 0; i < doc->pageCount(); ++i)
            if (!texts(i, QStringLiteral("ppLabelResumo1")).isEmpty())
                return i;
        return -1;
    }
};
