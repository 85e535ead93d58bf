#pragma once

#include "ui/view/field.h"

class CView;

// The input-taking view under the point in the view's subtree (visibility is not tested); none when
// the view itself is not hit.
CView* FindViewAt(CView* view, const FieldPoint& point);
CView* FindViewInChildren(CView* view, const FieldPoint& point);
// A pan that is almost straight becomes straight: the smaller delta is dropped below a tenth.
FieldPoint SnapPanDelta(const FieldPoint& delta);
