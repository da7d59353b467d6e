#pragma once
#include <QObject>
#include <QString>

// A control of a form by its object name. A name the form lacks stops the test program, so a
// renamed control fails loudly instead of leaving a null pointer to a later step.
template <class W>
W* FindControl(const QObject& form, const QString& name)
{
    W* w = form.findChild<W*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

template <class W>
W& Control(const QObject& form, const QString& name)
{
    return *FindControl<W>(form, name);
}
