// Pop-up notifications: what a notification holds, the queue that shows them one at a time above every screen, the
// tags that find, cancel or dismiss them, and the stored wishes not to see one again.
#pragma once

#include "src/control/notificationtypes.h"

#include <functional>
#include <string>

void addNotification(const VX_Notification &notification, const VX_Notification_Trigger &trigger);
bool isNotificationTagPresent(const std::string &tag,
                              NotificationScope scope = NotificationScope::DISPLAYED_AND_QUEUED);
bool cancelOrDismissNotificationIfTag(const std::function<bool(const std::string &tag)> &predicate,
                                      NotificationScope scope = NotificationScope::DISPLAYED_AND_QUEUED);
bool cancelOrDismissNotificationsWithTag(const std::string &tag,
                                         NotificationScope scope = NotificationScope::DISPLAYED_AND_QUEUED);
// Forgets the stored preferences of every identifier the predicate accepts (written at shutdown).
bool removeNotificationPreferencesIf(const std::function<bool(const std::string &uniqueNotificationIdentifier)> &pred);

bool initNotifications();
void shutdownNotifications();
// Once per frame after drawing: shows the next due notification when none is up.
void processNotificationQueue();
bool isDraggingInGameNotification();
