#include "desktop/accessibility.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>

namespace desktop {

namespace {

class progress_accessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit progress_accessible(progress_frame* frame) : QAccessibleWidget(frame, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    // The bar inside is the value, not a part of its own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QVariant currentValue() const override { return progress_percent(*static_cast<progress_frame*>(widget())); }
    void setCurrentValue(const QVariant&) override {}  // the download moves it, not the user
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// Asked for every class of an object, the object's own first.
QAccessibleInterface* our_accessibles(const QString& class_name, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr || class_name != QLatin1String(w->metaObject()->className())) {
        return nullptr;
    }
    if (auto* frame = qobject_cast<progress_frame*>(w)) {
        return new progress_accessible(frame);  // owned by Qt's accessibility cache
    }
    // Our windows are plain widgets, which Qt would present as a mere area.
    if (w->isWindow() && !class_name.startsWith(u'Q')) {
        return new QAccessibleWidget(w, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void install_accessibility()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(our_accessibles);
    }
}

int progress_percent(const progress_frame& frame)
{
    if (frame.bar.isNull() || frame.width() <= 0) {
        return 0;
    }
    return std::clamp(frame.bar->width() * 100 / frame.width(), 0, 100);
}

void progress_changed(progress_frame& frame)
{
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(&frame, progress_percent(frame));
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace desktop
