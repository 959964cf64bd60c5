// The appointment doctor list with up to 10,000 doctors loaded: the cost of
// taking the list in and showing the first screen, and of scrolling one
// screen further, should stay flat as the list grows (only the rows in view
// are built; portraits load through the remote picture loader, off the main
// thread).

#include "models/Doctor.h"
#include "doctors/SubscribeDoctorListViewController.h"

#include "net/List.h"

#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<net::List> doctorsPage(int count) {
    QVariantList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        items.append(QVariantMap{
            {QStringLiteral("doctorId"), QString::number(100000 + i)},
            {QStringLiteral("doctorName"), QStringLiteral("医生%1").arg(i)},
            {QStringLiteral("doctorTechnicalTitle"), QStringLiteral("主任医师")},
            {QStringLiteral("doctorAcademicTitle"), QStringLiteral("教授")},
            {QStringLiteral("doctorPhoto"), QStringLiteral("https://127.0.0.1:9/images/doctors/d%1.svg").arg(i % 12 + 1)},
            {QStringLiteral("feature"), QStringLiteral("高危妊娠管理、产前诊断、妊娠期糖尿病")},
            {QStringLiteral("departmentName"), QStringLiteral("妇科")},
            {QStringLiteral("hospitalName"), QStringLiteral("青禾市妇幼保健院湖滨院区")},
            {QStringLiteral("haoyuanDetailStatus"), i % 3 == 0 ? 3 : 4},
        });
    }
    return net::List::make({{QStringLiteral("pageNo"), 1},
                            {QStringLiteral("pageSize"), count},
                            {QStringLiteral("pageCount"), 1},
                            {QStringLiteral("recordCount"), count},
                            {QStringLiteral("items"), items}},
                           net::modelFactory<doctors::Doctor>());
}

struct Screen {
    Screen() {
        list.setParameters({{QStringLiteral("deptId"), QStringLiteral("2003")},
                            {QStringLiteral("deptName"), QStringLiteral("妇科")},
                            {QStringLiteral("doctorListType"), QStringLiteral("2")}});
        list.view()->setFrame(QRectF(0, 0, 320, 568));
    }
    SubscribeDoctorListViewController list;
};

// Taking a list of N doctors in and laying out the first screen.
void BM_DoctorListFirstScreen(benchmark::State& state) {
    const auto page = doctorsPage(int(state.range(0)));
    Screen screen;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_shared<net::List>(*page);
        state.ResumeTiming();
        screen.list.pager().takePage(copy, true);
        screen.list.tableView()->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.list.tableView()->visibleCells().size());
    }
    state.counters["rows_built"] = double(screen.list.tableView()->visibleCells().size());
}
BENCHMARK(BM_DoctorListFirstScreen)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scrolling one screen further down a list of N doctors, wrapping round.
void BM_DoctorListScrollOneScreen(benchmark::State& state) {
    const int count = int(state.range(0));
    Screen screen;
    screen.list.pager().takePage(doctorsPage(count), true);
    kit::TableView* table = screen.list.tableView();
    table->layoutIfNeeded();
    const double screenHeight = table->frame().height();
    const double end = qMax(0.0, table->contentHeight() - screenHeight);
    double y = 0;
    for (auto _ : state) {
        y += screenHeight;
        if (y > end) y = 0;
        table->setContentOffset(QPointF(0, y));
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.counters["rows_built"] = double(table->visibleCells().size());
}
BENCHMARK(BM_DoctorListScrollOneScreen)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
