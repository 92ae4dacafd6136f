// Where a drawing context presents its pixels: the editor's window.
#pragma once

class CDrawTarget {
public:
    virtual ~CDrawTarget() = default;
    virtual void clientSize(int& width, int& height) = 0;
    // [left, right) x [top, bottom) of a 24-bit bottom-up BGR image of the
    // client's size, rows `stride` bytes apart.
    virtual void present(const unsigned char* pixels, int width, int height, int stride, int left, int top,
                         int right, int bottom) = 0;
    virtual void setCursor(int code) = 0;
};
