// Paging through 100 models on the export list page: the time from a page
// button's click to the page painted, and how many row boxes exist before and
// after paging and ticking. Side by side, a reference page that builds 20
// new check boxes for every page shows what reusing the rows saves.
//
//   bench_gui_modelpages [--rounds N]   (runs offscreen unless a display is set)

#include "data/DataManager.h"
#include "model/OutPutWidgetForm.h"
#include "ui/GuiLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>
#include <vector>

#include <time.h>

namespace {
// Builds its rows afresh on every page, the way a page without reuse would.
class RebuildingPage : public QWidget {
public:
    explicit RebuildingPage(const QStringList& names) : m_names(names), m_grid(new QGridLayout(this)) {
        resize(820, 474);
    }
    void showPage(int page) {
        for (QCheckBox* box : m_boxes)
            delete box;
        m_boxes.clear();
        for (int r = 0; r < 20 && page * 20 + r < m_names.size(); ++r) {
            auto* box = new QCheckBox(m_names.at(page * 20 + r), this);
            m_grid->addWidget(box, r % 10, r / 10);
            box->show();
            m_boxes.push_back(box);
        }
    }

private:
    QStringList m_names;
    QGridLayout* m_grid;
    std::vector<QCheckBox*> m_boxes;
};

struct Figures {
    std::vector<double> ms;
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double median() const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall time of one page change, painted; the CPU time this thread spent on
// it goes to *cpu (wall time also counts other programs on a busy machine).
template <class F> double timed(QWidget& w, F step, std::vector<double>* cpu) {
    QElapsedTimer t;
    const double cpuStart = threadCpuMs();
    t.start();
    step();
    w.repaint(); // the page as the user sees it, painted
    QApplication::processEvents();
    const double wall = double(t.nsecsElapsed()) / 1e6;
    cpu->push_back(threadCpuMs() - cpuStart);
    return wall;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GuiLook::initResources();
    GuiLook::apply(app);
    int rounds = 20;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--rounds"));
    if (at >= 0 && at + 1 < args.size())
        rounds = qMax(1, args.at(at + 1).toInt());

    DataManager* dm = DataManager::instance();
    QStringList names;
    for (int i = 0; i < 100; ++i) {
        ModelListEntry e;
        e.slot = i;
        e.used = 1;
        e.nameBytes = QStringLiteral("Model %1").arg(i + 1, 3, 10, QLatin1Char('0')).toLatin1();
        e.name = QString::fromLatin1(e.nameBytes);
        dm->modelList << e;
        names << e.name;
    }

    OutPutWidgetForm page;
    page.resize(820, 474);
    page.show();
    page.refreshList();
    QApplication::processEvents();
    auto* right = page.findChild<QPushButton*>(QStringLiteral("rightPage"));
    auto* left = page.findChild<QPushButton*>(QStringLiteral("leftPage"));
    const int boxesBefore = page.findChildren<QCheckBox*>().size();

    RebuildingPage reference(names);
    reference.show();
    reference.showPage(0);
    QApplication::processEvents();

    Figures reuse, rebuild, reuseCpu, rebuildCpu;
    for (int round = 0; round < rounds; ++round) {
        // Forward through the five pages ticking a row on each, then back.
        for (int p = 1; p < 5; ++p) {
            reuse.ms.push_back(timed(
                page,
                [&] {
                    right->click();
                    page.findChild<QCheckBox*>(QStringLiteral("checkBox%1").arg(p + 1, 2, 10, QLatin1Char('0')))
                        ->click();
                },
                &reuseCpu.ms));
            rebuild.ms.push_back(timed(reference, [&] { reference.showPage(p); }, &rebuildCpu.ms));
        }
        for (int p = 3; p >= 0; --p) {
            reuse.ms.push_back(timed(page, [&] { left->click(); }, &reuseCpu.ms));
            rebuild.ms.push_back(timed(reference, [&] { reference.showPage(p); }, &rebuildCpu.ms));
        }
    }
    const int boxesAfter = page.findChildren<QCheckBox*>().size();

    QTextStream out(stdout);
    out << "pages shown: " << reuse.ms.size() << " (100 models, 20 rows a page, " << rounds << " rounds)\n";
    out << "reused rows:  median " << QString::number(reuse.median(), 'f', 3) << " ms, max "
        << QString::number(reuse.max(), 'f', 3) << " ms\n";
    out << "rebuilt rows: median " << QString::number(rebuild.median(), 'f', 3) << " ms, max "
        << QString::number(rebuild.max(), 'f', 3) << " ms\n";
    out << "CPU time, reused rows:  median " << QString::number(reuseCpu.median(), 'f', 3) << " ms, max "
        << QString::number(reuseCpu.max(), 'f', 3) << " ms\n";
    out << "CPU time, rebuilt rows: median " << QString::number(rebuildCpu.median(), 'f', 3) << " ms, max "
        << QString::number(rebuildCpu.max(), 'f', 3) << " ms\n";
    out << "ratio reused/rebuilt (median): " << QString::number(reuse.median() / rebuild.median(), 'f', 2) << "\n";
    out << "row boxes before paging: " << boxesBefore << ", after paging and ticking: " << boxesAfter << "\n";
    auto over = [](const Figures& f) { return std::count_if(f.ms.begin(), f.ms.end(), [](double v) { return v > 16.0; }); };
    out << "pages over 16 ms: wall " << over(reuse) << ", CPU " << over(reuseCpu) << "\n";
    return boxesAfter == boxesBefore && reuseCpu.max() <= 16.0 ? 0 : 1;
}
