#include "PageControl.h"

#include <QProxyStyle>
#include <QTabBar>

namespace {

// The style decides both the tab width and where the caption is drawn from this one metric.
class CompactTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
    auto* style = new CompactTabStyle;
    style->setParent(tabBar());
    tabBar()->setStyle(style);
    QFont captions = tabBar()->font();
    captions.setPixelSize(11);
    tabBar()->setFont(captions);
}
