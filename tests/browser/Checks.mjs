// The failed checks of a browser test, gathered so that one run reports them all at its end.

/// The message of each check that failed, in order.
export const failures = [];

/// Records `message` as a failure unless `condition` holds; returns the condition.
export function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}
