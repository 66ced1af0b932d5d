#' quillon: noise levels of expression tables by Gaussian mixture models
#'
#' The analysis of the Quillon desktop program and \code{quillon-cli} on
#' matrices held in R: \code{\link{noise_level}} summarises the rows (or keeps
#' every sample apart), fits one-dimensional Gaussian mixtures by EM from
#' several starts and for a range of component counts, chooses the count by
#' BIC and takes the point where a noise component hands over to the signal as
#' the noise level; \code{\link{filter_rows}} judges the rows at that level.
#'
#' @useDynLib quillon, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @keywords internal
"_PACKAGE"

# The values of a matrix or data frame as a numeric matrix (a matrix is used
# in place), with an R error naming the first column that is not numeric.
as_values <- function(x) {
  if (is.data.frame(x)) {
    for (name in names(x)) {
      if (!is.numeric(x[[name]])) stop(.quillon_not_numeric(name), call. = FALSE)
    }
    x <- as.matrix(x)
  }
  if (!is.matrix(x)) stop("x must be a matrix or a data frame (rows = features, columns = samples)", call. = FALSE)
  if (!is.numeric(x)) {
    column <- if (is.null(colnames(x))) "1" else colnames(x)[1]
    stop(.quillon_not_numeric(column), call. = FALSE)
  }
  x
}

component_range <- function(components) {
  counts <- sort(as.integer(components))
  if (length(counts) == 0 || anyNA(counts) || !identical(counts, seq.int(counts[1], counts[length(counts)])))
    stop("components must be consecutive counts such as 2:8", call. = FALSE)
  c(counts[1], counts[length(counts)])
}

#' Fit Gaussian mixtures to a table and select its noise level
#'
#' Rows are features (genes, probes), columns are samples. Every row is
#' summarised (\code{filter = "S"}: the mean of the log2 signals; \code{"V"}:
#' the log2 variance; \code{"LV"}: the log2 variance of the log2 values), or
#' every sample is fitted apart (\code{"IS"}). Gaussian mixtures with each
#' component count of \code{components} are fitted from \code{starts} random
#' starts; the count with the smallest median BIC wins, and the level is the
#' intersection of the components that \code{method} picks. The fitting runs
#' on \code{threads} worker threads; an interrupt (Ctrl-C, Esc) stops it.
#'
#' @param x A numeric matrix or data frame, rows = features, columns =
#'   samples. Row names are kept. Rows with \code{NA} are left out of the fit
#'   and not judged; a column that is not numeric is an error naming it.
#' @param filter How rows become fitted values: \code{"S"}, \code{"V"},
#'   \code{"LV"} or \code{"IS"}.
#' @param scale Scale of the values: \code{"auto"} (linear when the largest
#'   value exceeds 25), \code{"log"} or \code{"linear"}.
#' @param method Which intersection becomes the level: \code{"kmeans"} (the
#'   components split in two groups), \code{"top3"} (the three highest
#'   components are signal) or \code{"first"} (only the lowest is noise).
#' @param components Consecutive component counts tried, from 1 to 10.
#' @param starts EM starts per component count (1 to 1000).
#' @param precision EM stops when the log-likelihood changes by less; a
#'   power of ten from 1e-2 to 1e-9.
#' @param iterations Largest number of EM iterations of one fit (100 to 10000).
#' @param seed Run seed; \code{NULL} draws one, which the result keeps.
#' @param threads Worker threads; the result does not depend on them.
#' @return An object of class \code{quillon_fit}: \code{level} (\code{NA}
#'   when none could be selected), \code{levels} (each method's level and the
#'   rows it keeps, side by side), \code{samples} (each sample's chosen model:
#'   \code{components}, \code{bic}, \code{weights}, \code{means}, \code{sds},
#'   \code{intersections}), \code{row_summary}, \code{judged} and \code{seed}.
#' @seealso \code{\link{filter_rows}}, \code{\link{plot.quillon_fit}}
#' @examples
#' counts <- read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"),
#'                      row.names = 1)
#' fit <- noise_level(counts, seed = 1, starts = 3)
#' fit
#' summary(fit)
#' @export
noise_level <- function(x, filter = c("S", "V", "LV", "IS"), scale = c("auto", "log", "linear"),
                        method = c("kmeans", "top3", "first"), components = 2:8, starts = 10,
                        precision = 1e-5, iterations = 5000, seed = NULL, threads = 1) {
  filter <- match.arg(filter)
  scale <- match.arg(scale)
  method <- match.arg(method)
  values <- as_values(x)
  range <- component_range(components)
  fit <- .quillon_fit(values, colnames(values), rownames(values), filter, scale, method, range[1], range[2],
                      as.integer(starts), as.numeric(precision), as.integer(iterations),
                      if (is.null(seed)) NULL else as.numeric(seed), as.integer(threads))
  names(fit$row_summary) <- rownames(values)
  names(fit$judged) <- rownames(values)
  names(fit$samples) <- vapply(fit$samples, function(s) s$name, "")
  fit$rows <- rownames(values)
  structure(fit, class = "quillon_fit")
}

#' Judge every row of a table at its noise level
#'
#' @param x The matrix or data frame \code{fit} was made on.
#' @param fit The result of \code{\link{noise_level}}.
#' @param mode \code{"low"} keeps the rows above the level, \code{"high"}
#'   those below it, \code{"mark"} returns marks instead.
#' @param ttest Judge rows by a one-sided t-test against the level (filters
#'   S and IS) instead of comparing their values.
#' @param alpha Significance level of the t-test, above 0 and below 1.
#' @param qvalues With \code{ttest}: q-values instead of p-values.
#' @return For \code{"low"} and \code{"high"} a logical keep vector named by
#'   the rows (rows with \code{NA} are kept unjudged); for \code{"mark"} an
#'   integer vector: 1 above the level, 0 at or below it, \code{NA} not judged.
#' @examples
#' counts <- read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"),
#'                      row.names = 1)
#' fit <- noise_level(counts, seed = 1, starts = 3)
#' keep <- filter_rows(counts, fit)
#' table(keep)
#' head(counts[keep, ])
#' @export
filter_rows <- function(x, fit, mode = c("low", "high", "mark"), ttest = FALSE, alpha = 0.05,
                        qvalues = FALSE) {
  mode <- match.arg(mode)
  if (!inherits(fit, "quillon_fit")) stop("fit must be the result of noise_level()", call. = FALSE)
  values <- as_values(x)
  verdicts <- .quillon_judge(values, fit$dim, fit$level, fit$filter, fit$scale, fit$seed, mode, isTRUE(ttest),
                             as.numeric(alpha), isTRUE(qvalues))
  out <- if (mode == "mark") verdicts$marks else verdicts$keep
  names(out) <- rownames(values)
  out
}

#' @rdname summary.quillon_fit
#' @export
print.quillon_fit <- function(x, ...) {
  cat("Quillon noise level: ", if (is.na(x$level)) "none could be selected" else format(x$level, digits = 6),
      " (method ", x$method, ", filter ", x$filter, ", ", x$scale, " scale, seed ", format(x$seed, scientific = FALSE),
      ")\n", sep = "")
  cat(x$dim[1], "rows x", x$dim[2], "samples;", sum(!x$judged), "rows not judged for a missing value\n")
  for (s in x$samples) {
    cat(sprintf("  %s: %d components, BIC %.3f, level %s\n", s$name, s$components, s$bic,
                if (is.na(s$noise)) "NA" else format(s$noise, digits = 6)))
  }
  invisible(x)
}

#' Summaries of a noise level fit
#'
#' \code{print} shows the level, the method and every sample's chosen model
#' in a few lines. \code{summary} gives the levels of the three methods side by side with the
#' rows each keeps, and every sample's chosen model.
#'
#' @param object,x A \code{quillon_fit} from \code{\link{noise_level}}, or its summary.
#' @param ... Unused.
#' @return \code{summary}: an object of class \code{summary.quillon_fit}
#'   with \code{level}, \code{levels} (a data frame) and \code{models} (one
#'   row per component of every sample).
#' @examples
#' x <- as.matrix(read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"),
#'                           row.names = 1))
#' summary(noise_level(x, seed = 2, starts = 2))
#' @export
summary.quillon_fit <- function(object, ...) {
  models <- do.call(rbind, lapply(object$samples, function(s) {
    data.frame(sample = s$name, component = seq_len(s$components), weight = s$weights, mean = s$means,
               sd = s$sds, stringsAsFactors = FALSE)
  }))
  structure(list(level = object$level, method = object$method, levels = object$levels, models = models,
                 rows = object$dim[1]),
            class = "summary.quillon_fit")
}

#' @rdname summary.quillon_fit
#' @export
print.summary.quillon_fit <- function(x, ...) {
  cat("Noise level", format(x$level, digits = 6), "by", x$method, "\n\nEach method on the same models:\n")
  print(x$levels, row.names = FALSE)
  cat("\nChosen models:\n")
  print(x$models, row.names = FALSE, digits = 4)
  invisible(x)
}

#' Plot a sample's histogram, fitted components and noise level
#'
#' Draws with base graphics the histogram of the fitted values, every
#' component's curve (red below the level, green above, for the first sample),
#' the mixture and a vertical line at the level.
#'
#' @param x A \code{quillon_fit}.
#' @param sample Which sample to draw (number or name).
#' @param ... Further arguments to \code{\link[graphics]{plot.default}}.
#' @return \code{x}, invisibly.
#' @examples
#' x <- read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"), row.names = 1)
#' plot(noise_level(x, seed = 1, starts = 3))
#' @importFrom graphics abline legend lines plot rect
#' @export
plot.quillon_fit <- function(x, sample = 1, ...) {
  s <- x$samples[[sample]]
  curve <- s$curve
  half <- curve$bin_width * 0.45
  top <- max(c(curve$counts, curve$mixture, 1))
  plot(NA, xlim = range(c(curve$bin_centres - half, curve$bin_centres + half)), ylim = c(0, top * 1.05),
       xlab = if (x$filter %in% c("V", "LV")) "log2 variance" else "value (log2)", ylab = "rows per bin",
       main = sprintf("%s - %d components", s$name, s$components), ...)
  rect(curve$bin_centres - half, 0, curve$bin_centres + half, curve$counts, col = "#B8C4D6", border = "#8A97AB")
  noise <- if (identical(sample, 1) || identical(sample, 1L)) x$noise_components else logical(0)
  for (k in seq_along(curve$components)) {
    colour <- if (k <= length(noise)) (if (noise[k]) "#FD5757" else "#2FA84F") else "grey50"
    lines(curve$x, curve$components[[k]], col = colour, lwd = 2)
  }
  lines(curve$x, curve$mixture, col = "#30343B", lty = 2)
  if (!is.na(s$noise)) abline(v = s$noise, col = "#1F4E9A", lwd = 2)
  legend("topright", bty = "n", lty = c(2, 1), lwd = c(1, 2), col = c("#30343B", "#1F4E9A"),
         legend = c("mixture", if (is.na(s$noise)) "no level" else sprintf("noise level %.3f", s$noise)))
  invisible(x)
}
