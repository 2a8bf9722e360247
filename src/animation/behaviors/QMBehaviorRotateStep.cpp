/*
 * Lays the turn out as equal moves with equal rests between them, by replacing only the progress
 * curve of the base class. rotationProgress turns the frame into a fraction of the item,
 * steppedProgress maps that to a fraction of the turn, and the inherited buildArrayOfChanges
 * reports the difference. Both extra options share one dictionary with those of the base.
 */
#include "animation/behaviors/QMBehaviorRotateStep.h"

#include "animation/behaviors/QMLookCameraSupport.h"

#include <cmath>

using namespace QMLookCamera;

void QMBehaviorRotateStep::initWithDictionary(const Dictionary& d)
{
    QMBehaviorRotate::initWithDictionary(d);
    readInt(d, QStringLiteral("Steps"), m_steps);
    readFloat(d, QStringLiteral("Pause"), m_pause);
}

Dictionary QMBehaviorRotateStep::encodedDictionary() const
{
    Dictionary d = QMBehaviorRotate::encodedDictionary();
    d.insert(QStringLiteral("Steps"), static_cast<qint64>(m_steps));
    d.insert(QStringLiteral("Pause"), static_cast<double>(m_pause));
    return d;
}

QMBehaviorOptionDescriptions QMBehaviorRotateStep::optionDescriptions() const
{
    using namespace QMBehaviorOptionValues;
    auto pause = number(QStringLiteral("Pause"), QStringLiteral("Pause"), 0, 100, QStringLiteral("0"));
    pause.conversion = QMBehaviorOptionDescription::Conversion::Percent;
    QMBehaviorOptionDescriptions list = QMBehaviorRotate::optionDescriptions();
    list.append(integer(QStringLiteral("Steps"), QStringLiteral("Steps"), 2, 100));
    list.append(pause);
    return list;
}

float QMBehaviorRotateStep::steppedProgress(float x) const
{
    // The rests share the pause fraction, so a single step has none; a pause outside 0 ... 1
    // cannot be laid out and is taken at the nearest end.
    const int s = std::max(m_steps, 1);
    // m is the length of one move and t that of a move with its rest, as fractions of the item.
    // For 2 steps and a pause of 0.25, m = 0.375 and t = 0.625: x = 0.5 gives k = 0 and q = 1.33,
    // cut to 1, a rest at half the turn; x = 0.8125 gives k = 1 and q = 0.5, the middle of the
    // second move.
    const double pause = s > 1 ? std::clamp(static_cast<double>(m_pause), 0.0, 1.0) : 0.0;
    const double m = (1 - pause) / s;
    const double t = (s > 1 ? pause / (s - 1) : 0.0) + m;
    const double k = std::floor(x / t);
    // A pause of 1 leaves moves of no length, so q is set to 1 instead of dividing by zero and the
    // turn jumps.
    double q = m > 0 ? (x - t * k) / m : 1.0;
    if (!(q < 1))
        q = 1; // also a q that is not a number
    else if (q <= 0)
        q = 0;
    return static_cast<float>(k / s + squaredSmoothedTime(static_cast<float>(q), m_smooth) / s);
}

float QMBehaviorRotateStep::rotationProgress(int time) const
{
    return steppedProgress(static_cast<float>(time + 1) / durationDivisor(*this));
}
