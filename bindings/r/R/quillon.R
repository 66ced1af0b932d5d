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
#' @importFrom stats coef runif
#' @importFrom utils head modifyList
#' @importFrom methods is
#' @keywords internal
"_PACKAGE"

# Errors name the function the user called, not a helper.
fail <- function(call, ...) stop(simpleError(paste0(...), call))

# An R error of the library (Rcpp's) worded again with the user's call.
with_call <- function(expr, call) {
  tryCatch(expr, error = function(e) fail(call, conditionMessage(e)))
}

# A whole number argument: one, not NA, no fraction.
whole_number <- function(value, name, call) {
  if (!is.numeric(value) || length(value) != 1 || is.na(value) || value != floor(value) ||
      abs(value) > .Machine$integer.max)
    fail(call, "`", name, "` must be one whole number, not ", deparse1(value, nlines = 1L))
  as.integer(value)
}

flag <- function(value, name, call) {
  if (!is.logical(value) || length(value) != 1 || is.na(value))
    fail(call, "`", name, "` must be TRUE or FALSE, not ", deparse1(value, nlines = 1L))
  value
}

is_class <- function(x, class) methods::is(x, class)

needs_package <- function(package, what, call) {
  if (!requireNamespace(package, quietly = TRUE))
    fail(call, what, " needs the package ", package, " (install it from Bioconductor)")
}

# The assay of a SummarizedExperiment, by name or number; the first by default.
se_assay <- function(x, assay, call) {
  needs_package("SummarizedExperiment", "a SummarizedExperiment", call)
  names <- SummarizedExperiment::assayNames(x)
  count <- length(SummarizedExperiment::assays(x))
  if (count == 0) fail(call, "the SummarizedExperiment holds no assay")
  if (is.null(assay)) assay <- 1L
  if (is.character(assay) && length(assay) == 1 && !is.na(assay)) {
    if (!assay %in% names)
      fail(call, "`assay` \"", assay, "\" is not an assay of x; its assays are ",
           paste0("\"", names, "\"", collapse = ", "))
  } else if (is.numeric(assay) && length(assay) == 1 && !is.na(assay) && assay == floor(assay)) {
    if (assay < 1 || assay > count) fail(call, "`assay` must be a number from 1 to ", count, ", not ", assay)
  } else {
    fail(call, "`assay` must be an assay's name or number")
  }
  SummarizedExperiment::assay(x, assay, withDimnames = TRUE)
}

# The values of what a user hands over, as a numeric matrix (a base matrix is
# used in place), rows = features. Containers give their matrix: an
# ExpressionSet its exprs, a SummarizedExperiment the chosen assay, a DGEList
# its counts. Sparse and delayed matrices are made dense for the fit.
as_values <- function(x, assay, call) {
  if (!is.null(assay) && !is_class(x, "SummarizedExperiment"))
    fail(call, "`assay` is for a SummarizedExperiment, and x is a ", class(x)[1])
  if (is_class(x, "ExpressionSet")) {
    needs_package("Biobase", "an ExpressionSet", call)
    x <- Biobase::exprs(x)
  } else if (is_class(x, "SummarizedExperiment")) {
    x <- se_assay(x, assay, call)
  } else if (inherits(x, "DGEList")) {
    x <- x$counts
  }
  if (is_class(x, "Matrix") || is_class(x, "DelayedArray")) {
    x <- as.matrix(x)
  }
  if (is.data.frame(x)) x <- frame_values(x, call)
  if (!is.matrix(x))
    fail(call, "x must be a matrix, a data frame, an ExpressionSet, a SummarizedExperiment, a DGEList or a ",
         "sparse or delayed matrix (rows = features, columns = samples), not ", class(x)[1])
  if (is.logical(x) && all(is.na(x))) storage.mode(x) <- "double"
  if (!is.numeric(x)) {
    column <- if (is.null(colnames(x))) "1" else colnames(x)[1]
    fail(call, .quillon_not_numeric(column))
  }
  x
}

# A data frame's numbers. Its first column, when it is not numeric and every
# other is, names the rows (a table read without row.names = 1, a tibble).
frame_values <- function(x, call) {
  numeric <- vapply(x, is.numeric, TRUE)
  if (ncol(x) > 1 && !numeric[1] && all(numeric[-1])) {
    message("noise_level: the column \"", names(x)[1], "\" is not numeric; its values name the rows")
    ids <- as.character(x[[1]])
    x <- as.data.frame(x[-1])
    values <- as.matrix(x)
    rownames(values) <- ids
    return(values)
  }
  if (!all(numeric)) {
    name <- names(x)[!numeric][1]
    fail(call, .quillon_not_numeric(name),
         "; read the table with row.names = 1 when it names the rows, or leave the column out")
  }
  as.matrix(x)
}

component_range <- function(components, call) {
  limits <- .quillon_limits()$components
  # A range longer than the library allows is refused before it is made.
  if (!is.numeric(components) || length(components) == 0 || length(components) > diff(limits) + 1 ||
      anyNA(components) || any(components != floor(components)))
    fail(call, "`components` must be consecutive counts from ", limits[1], " to ", limits[2],
         " such as 2:8")
  counts <- sort(as.integer(components))
  if (!identical(counts, seq.int(counts[1], counts[length(counts)])))
    fail(call, "`components` must be consecutive counts from ", limits[1], " to ", limits[2], " such as 2:8")
  c(counts[1], counts[length(counts)])
}

# A run seed from R's generator, so set.seed() makes a call repeatable: two
# draws of 26 bits, below 2^52, which R keeps exactly.
draw_seed <- function() {
  floor(stats::runif(1) * 2^26) * 2^26 + floor(stats::runif(1) * 2^26)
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
#' With \code{filter = "IS"} and more than one sample, every sample's level
#' is taken by \code{"first"} whatever \code{method} says, and the lowest of
#' them serves the whole table (as the command line does); \code{levels}
#' then holds no side-by-side methods.
#'
#' @param x A numeric matrix or data frame (rows = features, columns =
#'   samples), an \code{ExpressionSet} (its \code{exprs}), a
#'   \code{SummarizedExperiment} (the assay \code{assay}), a \code{DGEList}
#'   (its \code{counts}), or a sparse (\code{dgCMatrix}) or delayed
#'   (\code{DelayedArray}) matrix, which is made dense for the fit. Row names
#'   are kept. Rows with \code{NA} are left out of the fit and not judged. A
#'   data frame whose first column is not numeric and whose others are takes
#'   that column as the row names, with a message; any other column that is
#'   not numeric is an error naming it.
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
#' @param seed Run seed, a whole number from 0 to 2^53. \code{NULL} (the
#'   default) draws one from R's random number generator, so
#'   \code{set.seed()} makes the call repeatable; the result keeps the seed
#'   used (\code{fit$seed}). The command line draws a missing seed from the
#'   system's random source instead; give the same seed to both for the same
#'   numbers.
#' @param threads Worker threads; the result does not depend on them.
#' @param zero Force one component to be placed at zero (the command line's
#'   \code{--zero}).
#' @param assay For a \code{SummarizedExperiment}: the assay's name or
#'   number; \code{NULL} takes the first.
#' @return An object of class \code{quillon_fit}: \code{level} (\code{NA}
#'   when none could be selected), \code{levels} (each method's level and the
#'   rows it keeps, side by side), \code{samples} (each sample's chosen model:
#'   \code{components}, \code{bic}, \code{weights}, \code{means}, \code{sds},
#'   \code{intersections}), \code{row_summary}, \code{judged}, \code{seed}
#'   and \code{call}. The models' values, which \code{plot} draws, are held
#'   in memory only: a fit read back from a file prints and filters, but
#'   must be made again to be plotted.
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
                        precision = 1e-5, iterations = 5000, seed = NULL, threads = 1, zero = FALSE,
                        assay = NULL) {
  call <- match.call()
  here <- sys.call()
  filter <- match.arg(filter)
  scale <- match.arg(scale)
  method_given <- !missing(method)
  method <- match.arg(method)
  range <- component_range(components, here)
  starts <- whole_number(starts, "starts", here)
  iterations <- whole_number(iterations, "iterations", here)
  threads <- whole_number(threads, "threads", here)
  zero <- flag(zero, "zero", here)
  if (!is.numeric(precision) || length(precision) != 1 || is.na(precision))
    fail(here, "`precision` must be one number, a power of ten from 1e-2 to 1e-9")
  if (is.null(seed)) {
    seed <- draw_seed()
  } else if (!is.numeric(seed) || length(seed) != 1 || is.na(seed) || seed < 0 || seed != floor(seed) ||
             seed > 2^53) {
    fail(here, "`seed` must be a whole number from 0 to 2^53, or NULL, not ", deparse1(seed, nlines = 1L))
  }
  values <- as_values(x, assay, here)
  if (filter == "IS" && ncol(values) > 1 && method_given && method != "first")
    message("noise_level: with filter \"IS\" every sample's level is taken by \"first\"")
  fit <- with_call(.quillon_fit(values, colnames(values), rownames(values), filter, scale, method, range[1],
                                range[2], starts, as.numeric(precision), iterations, as.numeric(seed), threads,
                                zero), here)
  names(fit$row_summary) <- rownames(values)
  names(fit$judged) <- rownames(values)
  fit$rows <- rownames(values)
  fit$zero <- zero
  fit$call <- call
  structure(fit, class = "quillon_fit")
}

# Judging a container gives the container back, filtered or marked.
is_container <- function(x) {
  is_class(x, "ExpressionSet") || is_class(x, "SummarizedExperiment") || inherits(x, "DGEList")
}

mark_rows <- function(x, marks) {
  if (is_class(x, "ExpressionSet")) {
    Biobase::fData(x)$quillon_mark <- marks
  } else if (is_class(x, "SummarizedExperiment")) {
    SummarizedExperiment::rowData(x)$quillon_mark <- marks
  } else {
    if (is.null(x$genes)) x$genes <- data.frame(row.names = rownames(x$counts))
    x$genes$quillon_mark <- marks
  }
  x
}

keep_rows <- function(x, keep) {
  keep <- unname(keep)
  # A DGEList's library sizes are the kept rows' sums, as after a filter by expression.
  if (inherits(x, "DGEList")) x[keep, , keep.lib.sizes = FALSE] else x[keep, ]
}

#' Judge every row of a table at its noise level
#'
#' @param x The matrix, data frame or object \code{fit} was made on.
#' @param fit The result of \code{\link{noise_level}}.
#' @param mode \code{"low"} keeps the rows above the level, \code{"high"}
#'   those below it, \code{"mark"} returns marks instead.
#' @param ttest Judge rows by a one-sided t-test against the level (filters
#'   S and IS) instead of comparing their values.
#' @param alpha Significance level of the t-test, above 0 and below 1.
#' @param qvalues With \code{ttest}: q-values instead of p-values.
#' @param assay For a \code{SummarizedExperiment}: the assay the fit was made
#'   on; \code{NULL} takes the first.
#' @return For a matrix or data frame: with \code{"low"} and \code{"high"} a
#'   logical keep vector named by the rows (rows with \code{NA} are kept
#'   unjudged); with \code{"mark"} an integer vector: 1 above the level, 0 at
#'   or below it, \code{NA} not judged. For an \code{ExpressionSet},
#'   \code{SummarizedExperiment} or \code{DGEList}: the object itself, with
#'   the kept rows only, or with \code{"mark"} every row and the marks in the
#'   column \code{quillon_mark} of its \code{fData}, \code{rowData} or
#'   \code{genes} (a \code{DGEList}'s library sizes are recomputed from the
#'   kept rows).
#' @examples
#' counts <- read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"),
#'                      row.names = 1)
#' fit <- noise_level(counts, seed = 1, starts = 3)
#' keep <- filter_rows(counts, fit)
#' table(keep)
#' head(counts[keep, ])
#' @export
filter_rows <- function(x, fit, mode = c("low", "high", "mark"), ttest = FALSE, alpha = 0.05,
                        qvalues = FALSE, assay = NULL) {
  here <- sys.call()
  mode <- match.arg(mode)
  if (!inherits(fit, "quillon_fit")) fail(here, "`fit` must be the result of noise_level()")
  ttest <- flag(ttest, "ttest", here)
  qvalues <- flag(qvalues, "qvalues", here)
  if (!is.numeric(alpha) || length(alpha) != 1 || is.na(alpha))
    fail(here, "`alpha` must be one number above 0 and below 1")
  values <- as_values(x, assay, here)
  verdicts <- with_call(.quillon_judge(values, fit$dim, fit$level, fit$filter, fit$scale, fit$seed, mode,
                                       ttest, as.numeric(alpha), qvalues), here)
  out <- if (mode == "mark") verdicts$marks else verdicts$keep
  names(out) <- rownames(values)
  if (!is_container(x)) return(out)
  if (mode == "mark") mark_rows(x, unname(out)) else keep_rows(x, out)
}

#' @rdname summary.quillon_fit
#' @export
print.quillon_fit <- function(x, ...) {
  cat("Quillon noise level: ", if (is.na(x$level)) "none could be selected" else format(x$level, digits = 6),
      " (method ", x$method, ", filter ", x$filter, ", ", x$scale, " scale, seed ", format(x$seed, scientific = FALSE),
      ")\n", sep = "")
  cat(x$dim[1], "rows x", x$dim[2], "samples;", sum(!x$judged), "rows not judged for a missing value\n")
  shown <- utils::head(x$samples, 10)
  for (s in shown) {
    cat(sprintf("  %s: %d components, BIC %.3f, level %s\n", s$name, s$components, s$bic,
                if (is.na(s$noise)) "NA" else format(s$noise, digits = 6)))
  }
  if (length(x$samples) > length(shown)) cat("  ... and", length(x$samples) - length(shown), "more samples\n")
  invisible(x)
}

#' Summaries of a noise level fit
#'
#' \code{print} shows the level, the method and every sample's chosen model
#' in a few lines. \code{summary} gives the levels of the three methods side by side with the
#' rows each keeps, and every sample's chosen model. \code{coef} gives one
#' sample's components, \code{as.data.frame} every sample's, one row per
#' component. With the package generics (or broom) loaded, \code{tidy} gives
#' the components as \code{as.data.frame} does and \code{glance} the fit in
#' one row.
#'
#' @param object,x A \code{quillon_fit} from \code{\link{noise_level}}, or its summary.
#' @param sample Which sample (number or name).
#' @param row.names,optional Unused, for the generic.
#' @param ... Unused.
#' @return \code{summary}: an object of class \code{summary.quillon_fit}
#'   with \code{level}, \code{levels} (a data frame) and \code{models} (one
#'   row per component of every sample). \code{coef}: a matrix with one row
#'   per component and the columns \code{weight}, \code{mean}, \code{sd}.
#'   \code{as.data.frame}: the columns \code{sample}, \code{component},
#'   \code{weight}, \code{mean}, \code{sd}.
#' @examples
#' x <- as.matrix(read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"),
#'                           row.names = 1))
#' fit <- noise_level(x, seed = 2, starts = 2)
#' summary(fit)
#' coef(fit)
#' head(as.data.frame(fit))
#' @export
summary.quillon_fit <- function(object, ...) {
  structure(list(level = object$level, method = object$method, levels = object$levels,
                 models = as.data.frame(object), rows = object$dim[1]),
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

#' @rdname summary.quillon_fit
#' @export
as.data.frame.quillon_fit <- function(x, row.names = NULL, optional = FALSE, ...) {
  samples <- x$samples
  counts <- vapply(samples, function(s) as.integer(s$components), 1L, USE.NAMES = FALSE)
  data.frame(sample = rep(vapply(samples, function(s) s$name, "", USE.NAMES = FALSE), counts),
             component = sequence(counts),
             weight = unlist(lapply(samples, `[[`, "weights"), use.names = FALSE),
             mean = unlist(lapply(samples, `[[`, "means"), use.names = FALSE),
             sd = unlist(lapply(samples, `[[`, "sds"), use.names = FALSE),
             stringsAsFactors = FALSE)
}

#' @rdname summary.quillon_fit
#' @export
coef.quillon_fit <- function(object, sample = 1, ...) {
  s <- object$samples[[sample_index(object, sample, sys.call())]]
  out <- cbind(weight = s$weights, mean = s$means, sd = s$sds)
  rownames(out) <- seq_len(nrow(out))
  out
}

tidy.quillon_fit <- function(x, ...) as.data.frame(x)

glance.quillon_fit <- function(x, ...) {
  data.frame(level = x$level, method = x$method, filter = x$filter, scale = x$scale, seed = x$seed,
             rows = x$dim[1], samples = x$dim[2], components = x$samples[[1]]$components,
             bic = x$samples[[1]]$bic, stringsAsFactors = FALSE)
}

# The sample a user names or numbers, as its position.
sample_index <- function(fit, sample, call) {
  n <- length(fit$samples)
  if (is.character(sample) && length(sample) == 1 && !is.na(sample)) {
    at <- match(sample, names(fit$samples))
    if (is.na(at))
      fail(call, "`sample` \"", sample, "\" is not a fitted sample; the samples are ",
           paste0("\"", utils::head(names(fit$samples), 8), "\"", collapse = ", "), if (n > 8) ", ...")
    return(at)
  }
  if (is.numeric(sample) && length(sample) == 1 && !is.na(sample) && sample == floor(sample) && sample >= 1 &&
      sample <= n)
    return(as.integer(sample))
  fail(call, "`sample` must be a sample's name or a number from 1 to ", n, ", not ", deparse1(sample, nlines = 1L))
}

#' Plot a sample's histogram, fitted components and noise level
#'
#' Draws with base graphics the histogram of the fitted values, every
#' component's curve (red below the level, green above, for the first sample),
#' the mixture and a vertical line at the level. The y axis is the
#' histogram's: a narrow component whose peak rises far above the bars is cut
#' at the top of the plot rather than squeezing the histogram flat.
#'
#' @param x A \code{quillon_fit} made in this session.
#' @param sample Which sample to draw (number or name).
#' @param ... Further graphical parameters for \code{\link[graphics]{plot.default}}
#'   (\code{main}, \code{xlab}, \code{ylim}, ...); they replace the defaults.
#' @return \code{x}, invisibly.
#' @examples
#' x <- read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"), row.names = 1)
#' plot(noise_level(x, seed = 1, starts = 3))
#' @importFrom graphics abline legend lines plot rect
#' @export
plot.quillon_fit <- function(x, sample = 1, ...) {
  index <- sample_index(x, sample, sys.call())
  s <- x$samples[[index]]
  curve <- with_call(.quillon_curve(x$models, index, 400L), sys.call())
  half <- curve$bin_width * 0.45
  # The histogram sets the scale; the curves are only allowed a little above it.
  top <- max(c(curve$counts, 1))
  defaults <- list(x = NA, xlim = range(c(curve$bin_centres - half, curve$bin_centres + half)),
                   ylim = c(0, top * 1.15),
                   xlab = if (x$filter %in% c("V", "LV")) "log2 variance" else "value (log2)",
                   ylab = "rows per bin", main = sprintf("%s - %d components", s$name, s$components))
  do.call(plot, utils::modifyList(defaults, list(...)))
  rect(curve$bin_centres - half, 0, curve$bin_centres + half, curve$counts, col = "#B8C4D6", border = "#8A97AB")
  noise <- if (index == 1) x$noise_components else logical(0)
  colours <- character(0)
  for (k in seq_along(curve$components)) {
    colour <- if (k <= length(noise)) (if (noise[k]) "#D93030" else "#2FA84F") else "grey40"
    colours <- c(colours, colour)
    lines(curve$x, curve$components[[k]], col = colour, lwd = 2)
  }
  lines(curve$x, curve$mixture, col = "#30343B", lty = 2)
  if (!is.na(s$noise)) abline(v = s$noise, col = "#1F4E9A", lwd = 2)
  entries <- list(c("values", NA, NA, "#B8C4D6"))
  if (any(colours == "#D93030")) entries <- c(entries, list(c("noise components", 1, 2, "#D93030")))
  if (any(colours == "#2FA84F")) entries <- c(entries, list(c("signal components", 1, 2, "#2FA84F")))
  if (any(colours == "grey40")) entries <- c(entries, list(c("components", 1, 2, "grey40")))
  entries <- c(entries, list(c("mixture", 2, 1, "#30343B")))
  if (!is.na(s$noise)) entries <- c(entries, list(c(sprintf("noise level %.3f", s$noise), 1, 2, "#1F4E9A")))
  legend("topright", bty = "n", legend = vapply(entries, `[`, "", 1),
         lty = as.numeric(vapply(entries, `[`, "", 2)), lwd = as.numeric(vapply(entries, `[`, "", 3)),
         col = vapply(entries, `[`, "", 4),
         fill = ifelse(is.na(vapply(entries, `[`, "", 2)), "#B8C4D6", NA),
         border = ifelse(is.na(vapply(entries, `[`, "", 2)), "#8A97AB", NA), merge = TRUE, cex = 0.85)
  invisible(x)
}

# tidy() and glance() are registered when the package generics is loaded
# (broom loads it), without a dependency on it.
register_s3 <- function(generic, package, method) {
  register <- function(...) {
    registerS3method(generic, "quillon_fit", method, envir = asNamespace(package))
  }
  if (isNamespaceLoaded(package)) register()
  setHook(packageEvent(package, "onLoad"), register)
}

.onLoad <- function(libname, pkgname) {
  register_s3("tidy", "generics", tidy.quillon_fit)
  register_s3("glance", "generics", glance.quillon_fit)
}
