"""Lighthouse's scores for the web page (see bench/lighthouse.sh): the four
categories, on a desktop and on an emulated phone (Lighthouse's own
throttling), medians of RUNS runs (5) taken in turn, with their range, and
the total blocking time and largest contentful paint behind the
performance score."""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from web_harness import Site, lighthouse  # noqa: E402

RUNS = int(os.environ.get("RUNS", "5"))
CATEGORIES = ("performance", "accessibility", "best-practices", "seo")
FORMS = {"desktop": ("--preset=desktop",), "mobile": ()}


def main():
    site = Site()
    try:
        scores = {form: {c: [] for c in CATEGORIES + ("tbt", "lcp")} for form in FORMS}
        for _ in range(RUNS):
            for form, options in FORMS.items():
                report = lighthouse(site.url, *options, "--only-categories=" + ",".join(CATEGORIES),
                                    config=None)
                for category in CATEGORIES:
                    scores[form][category].append(100 * report["categories"][category]["score"])
                audits = report["audits"]
                scores[form]["tbt"].append(audits["total-blocking-time"]["numericValue"])
                scores[form]["lcp"].append(audits["largest-contentful-paint"]["numericValue"])
    finally:
        site.close()
    print(f"Lighthouse {report['lighthouseVersion']}, medians of {RUNS} (range)")
    for form, found in scores.items():
        told = ", ".join(f"{c} {statistics.median(found[c]):.0f} ({min(found[c]):.0f}-"
                         f"{max(found[c]):.0f})" for c in CATEGORIES)
        print(f"{form:8} {told}; total blocking time {statistics.median(found['tbt']):.0f} ms "
              f"(up to {max(found['tbt']):.0f}), largest contentful paint "
              f"{statistics.median(found['lcp']):.0f} ms")


if __name__ == "__main__":
    main()
