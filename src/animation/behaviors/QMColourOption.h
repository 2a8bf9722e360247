#pragma once
// The red, green and blue option of the light-colour behaviors, 0 to 1 each.

class QMColourOption {
public:
    float red() const { return m_red; }
    void setRed(float red) { m_red = red; }
    float green() const { return m_green; }
    void setGreen(float green) { m_green = green; }
    float blue() const { return m_blue; }
    void setBlue(float blue) { m_blue = blue; }

protected:
    float m_red = 1;
    float m_green = 1;
    float m_blue = 1;
};
