#pragma once

#include <QString>
#include <any>
#include <functional>
#include <optional>

#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

namespace page_openers_detail {

Future<std::any> pushForm(QWidget* context, const QString& title, QWidget* form);
Future<std::any> showSelection(QWidget* context, const QString& title, std::function<QWidget*(QWidget*)> builder);
Future<std::any> pushPage(QWidget* context, std::function<QWidget*()> builder);
Future<std::any> pushFullScreen(QWidget* context, const QString& title, QWidget* body);
Future<std::any> showDialog(QWidget* context, std::function<QWidget*()> builder);

template <class T>
Future<std::optional<T>> typed(Future<std::any> result) {
  return result.then([](const std::any& value) {
    const T* v = std::any_cast<T>(&value);
    return v ? std::optional<T>(*v) : std::optional<T>();
  });
}

}  // namespace page_openers_detail

// Each opens a page on the navigator nearest to `context` (a dialog on the
// outermost one) and completes with the value the page was popped with;
// none when it was closed otherwise. Without a navigator the future fails.

// A PosFormPage with the title and the form.
template <class T>
Future<std::optional<T>> pushPosForm(QWidget* context, const QString& title, QWidget* form) {
  return page_openers_detail::typed<T>(page_openers_detail::pushForm(context, title, form));
}

// As pushPosForm, the form built under the new page (its own context).
template <class T>
Future<std::optional<T>> showPosSelectionPage(QWidget* context, const QString& title,
                                              std::function<QWidget*(QWidget* pageContext)> builder) {
  return page_openers_detail::typed<T>(page_openers_detail::showSelection(context, title, std::move(builder)));
}

template <class T>
Future<std::optional<T>> pushPosPage(QWidget* context, std::function<QWidget*()> builder) {
  return page_openers_detail::typed<T>(page_openers_detail::pushPage(context, std::move(builder)));
}

// A PosWorkspace with a white PosChromeAppBar titled `title` and the body.
template <class T>
Future<std::optional<T>> pushPosFullScreen(QWidget* context, const QString& title, QWidget* body) {
  return page_openers_detail::typed<T>(page_openers_detail::pushFullScreen(context, title, body));
}

// A dialog that a tap outside dismisses; completes only after the dialog has
// left the screen.
template <class T>
Future<std::optional<T>> showFormDialog(QWidget* context, std::function<QWidget*()> builder) {
  return page_openers_detail::typed<T>(page_openers_detail::showDialog(context, std::move(builder)));
}

}  // namespace tamberlo
